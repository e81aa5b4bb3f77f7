/*
 * Keeps, for each PC, the one path its name check approved, and spends it on that PC's next upload
 * call. check_name sets or clears the target under targets_mu_. store_call removes it first, so
 * every call uses it up. Then, under write_mu_, it re-tests the path, applies the day and folder
 * bounds and writes. day_totals_ grows only after a write that succeeded, by the charged size.
 */
#include "server/core/upload/upload_targets.h"

#include <cstdint>
#include <string>

#include "platform/files/disk_space.h"
#include "platform/files/files.h"
#include "server/core/upload/upload_name.h"

namespace hall {

Text upload_name_taken_reply() { return "歌名存在"_gbk; }
Text upload_name_free_reply() { return "歌不存在"_gbk; }
Text upload_name_invalid_reply() { return "歌名无效"_gbk; }
Bytes upload_stored_reply() { return "DGF"; }
Bytes upload_failed_reply() { return "ERR"; }

namespace {

// A folder of that name takes the name as much as a file does.
bool name_in_use(const Text& path) { return file_exists(path) || folder_exists(path); }

}  // namespace

Text UploadTargets::check_name(const Text& pc, const Text& upload_folder, const Text& name,
                               bool uploads_allowed) {
  if (!is_gbk_name(name)) {
    set_target(pc, nullptr);
    return upload_name_invalid_reply();
  }
  // A GBK name that is not bare (too long, with a separator, not storable) gets the same answer as
  // an existing file.
  if (!is_bare_upload_name(name)) {
    set_target(pc, nullptr);
    return upload_name_taken_reply();
  }
  Target target{upload_folder, upload_path(upload_folder, name)};
  if (name_in_use(target.path)) {
    set_target(pc, nullptr);
    return upload_name_taken_reply();
  }
  // With uploads off, a free name is still answered 歌不存在, but no target is kept, so the following
  // call fails.
  set_target(pc, uploads_allowed ? &target : nullptr);
  return upload_name_free_reply();
}

Bytes UploadTargets::store_call(const Text& pc, const Bytes& file, bool uploads_allowed,
                                const UploadLimits& limits, DateTime now) {
  Target target;
  // The target is taken before the allowed test, so a call made while uploads are off still spends
  // it.
  if (!take_target(pc, &target) || !uploads_allowed) return upload_failed_reply();
  std::lock_guard<std::mutex> lock(write_mu_);
  // Tested again under write_mu_: another PC may have written this name since its check.
  if (name_in_use(target.path)) return upload_failed_reply();
  const auto size = static_cast<int64_t>(file.size());
  if (auto why = refusal(pc, target.folder, size, limits, now)) {
    said_.say_line(pc.gbk(), "拒收上传",
                   "拒收上传: " + pc.gbk() + " 的 " + std::to_string(size) + " 字节: " + *why, now.ms);
    return upload_failed_reply();
  }
  if (!file_write_all(target.path, file)) return upload_failed_reply();
  // Counted only after a whole write, at the charged size: a 1 KB file adds 65536 bytes.
  day_totals_.add(pc.gbk(), now, charged_bytes(size));
  return upload_stored_reply();
}

std::optional<std::string> UploadTargets::refusal(const Text& pc, const Text& folder,
                                                  int64_t size, const UploadLimits& limits,
                                                  DateTime now) {
  const int64_t pc_today = day_totals_.today(pc.gbk(), now);
  // A PC past its own share is refused without a scan of the folder (an
  // empty folder and a free disk can only pass more).
  if (auto why = upload_refusal(limits, size, 0, pc_today, INT64_MAX)) return why;
  // The whole folder counts, the staff's own files too: it is one disk.
  const auto sizes = folder_file_sizes(folder);
  // A folder that cannot be listed refuses the upload rather than guess what it holds.
  if (!sizes) return "上传歌曲文件夹读不出";
  int64_t folder_charged = 0;
  for (int64_t s : *sizes) folder_charged += charged_bytes(s);
  return upload_refusal(limits, size, folder_charged, pc_today, disk_free_bytes(folder));
}

bool UploadTargets::has_target(const Text& pc) const {
  std::lock_guard<std::mutex> lock(targets_mu_);
  return targets_.find(pc.gbk()) != nullptr;
}

void UploadTargets::set_target(const Text& pc, const Target* target) {
  std::lock_guard<std::mutex> lock(targets_mu_);
  if (target) {
    targets_.heard_from(pc.gbk()) = *target;
  } else {
    targets_.forget(pc.gbk());
  }
}

bool UploadTargets::take_target(const Text& pc, Target* target) {
  std::lock_guard<std::mutex> lock(targets_mu_);
  const Target* found = targets_.find(pc.gbk());
  if (found == nullptr) return false;
  *target = *found;
  targets_.forget(pc.gbk());
  return true;
}

}  // namespace hall
