#pragma once
// What uploads may take of the server's disk: the upload folder's cap, each
// PC's share of a day, and the free space kept for the record files.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/text/text.h"

namespace hall {

constexpr int64_t kMiB = 1024 * 1024;

struct UploadLimits {
  int64_t folder_bytes = 2048 * kMiB;    // [upload] foldermb: all of 上传歌曲
  int64_t pc_day_bytes = 100 * kMiB;     // [upload] pcdaymb: one PC, one day
  int64_t keep_free_bytes = 512 * kMiB;  // [upload] keepfreemb: left free on the disk
};

// The limits in a settings file's [upload] section, whole MB each; a key
// that is missing or not a plain number up to kMaxUploadLimitMb keeps its
// default ("0" is a limit of nothing).
UploadLimits read_upload_limits(const Text& config_file);
// The same of a settings file's content, read by the caller.
UploadLimits read_upload_limits_in(const Bytes& config_content);
constexpr int64_t kMaxUploadLimitMb = int64_t{1} << 30;

// What a stored file counts for against the limits: its size, but at least
// kLeastChargedBytes, so that a PC cannot fill the folder with tiny files
// (no song is that short).
constexpr int64_t kLeastChargedBytes = 64 * 1024;
int64_t charged_bytes(int64_t file_size);

// Why one more file of `size` bytes may not be stored, or nothing when it
// may. `folder_charged` is what the folder's files count for now,
// `pc_today` what this PC stored today, `disk_free` the disk's free bytes
// (-1 unknown: refused, the disk may be full).
std::optional<std::string> upload_refusal(const UploadLimits& limits, int64_t size,
                                          int64_t folder_charged, int64_t pc_today,
                                          int64_t disk_free);

}  // namespace hall
