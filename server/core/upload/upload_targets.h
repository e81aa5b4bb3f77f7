#pragma once
// Where each client's next uploaded song goes.
//
// An upload comes in two steps on two connections: the name check on the
// service channel, then the upload call on the upload port. The check
// records the path for that client's PC (platform/net/client_address.h, the
// only thing the two connections share); the PC's next call uses it once.
// So each file lands under the name its own client asked about, however
// clients interleave.
//
// Name checks run on the user-interface thread and upload calls may run on
// the remote-call service's thread: every member is safe to call from both.
#include <mutex>
#include <optional>
#include <string>

#include "platform/text/date_time.h"
#include "platform/text/text.h"
#include "server/core/pc_tables/pc_table.h"
#include "server/core/pc_tables/refusal_log.h"
#include "server/core/upload/upload_day_totals.h"
#include "server/core/upload/upload_limits.h"

namespace hall {

class UploadTargets {
 public:
  // The name check: "歌名无效" when the name is not GBK (is_gbk_name: it
  // could only be stored under another name), "歌名存在" when the name is
  // taken (a file of that name in any case) or refused otherwise (see
  // is_bare_upload_name), else "歌不存在".
  // Each check replaces the client's earlier target; a free name becomes
  // the target only while uploads are allowed.
  Text check_name(const Text& pc, const Text& upload_folder, const Text& name,
                  bool uploads_allowed);

  // The upload call: writes `file` whole (temp file and rename) to the
  // client's target and answers upload_stored_reply(). Any other outcome
  // answers upload_failed_reply(): no target, uploads switched off now, the
  // name taken meanwhile (a file is never replaced), a bound of `limits`
  // (upload_refusal, with this PC's bytes of the day of `now`) or the write
  // failed. The target is used up either way. A bound's refusal is written
  // to stderr, once a minute for each PC.
  Bytes store_call(const Text& client_ip, const Bytes& file, bool uploads_allowed,
                   const UploadLimits& limits = UploadLimits{}, DateTime now = time_now());

  // Whether `client_ip` has a target waiting.
  bool has_target(const Text& client_ip) const;

 private:
  struct Target {
    Text folder;
    Text path;
  };
  void set_target(const Text& pc, const Target* target);  // null clears
  bool take_target(const Text& pc, Target* target);
  // Why the limits refuse `size` more bytes from `pc`; with write_mu_.
  std::optional<std::string> refusal(const Text& pc, const Text& folder, int64_t size,
                                     const UploadLimits& limits, DateTime now);

  mutable std::mutex targets_mu_;
  PcTable<Target> targets_;  // where each PC's next file goes
  // Held across the final "still free?" test, the bounds and the write, so
  // two clients that checked the same free name cannot both write it, nor
  // two uploads both take the folder's last room.
  std::mutex write_mu_;
  UploadDayTotals day_totals_;  // with write_mu_
  RefusalLog said_;             // with write_mu_
};

Text upload_name_taken_reply();  // "歌名存在"
Text upload_name_free_reply();   // "歌不存在"
Text upload_name_invalid_reply();  // "歌名无效"
Bytes upload_stored_reply();     // "DGF"
Bytes upload_failed_reply();     // "ERR"

}  // namespace hall
