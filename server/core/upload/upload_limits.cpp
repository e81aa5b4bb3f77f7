/*
 * Reads the [upload] limits from a settings file or its content, keeping defaults for bad values.
 * It then judges one more file against them, returning the refusal as text for the log.
 */
#include "server/core/upload/upload_limits.h"

#include <algorithm>
#include <cstdio>

#include "platform/ini/ini.h"

namespace hall {
namespace {

int64_t megabytes(const Text& value, int64_t fallback) {
  const std::string& v = value.gbk();
  // Only 1 to 10 decimal digits pass, so stoll cannot throw or overflow; "-5", "1.5" or " 20" keep
  // the fallback.
  if (v.empty() || v.size() > 10 || v.find_first_not_of("0123456789") != std::string::npos)
    return fallback;
  const int64_t mb = std::stoll(v);
  // "100" gives 100 * 1048576 = 104857600 bytes; at most 2^30 MB, the product is at most 2^50 and
  // fits int64.
  return mb <= kMaxUploadLimitMb ? mb * kMiB : fallback;
}

std::string mb_text(int64_t bytes) {
  char text[32];
  // Bytes shown in MiB with one decimal: 1572864 gives "1.5 MB".
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / kMiB);
  return text;
}

// The limits, each read by `read` from the [upload] section.
template <typename Read>
UploadLimits limits_read_by(const Read& read) {
  UploadLimits d;
  return {megabytes(read("foldermb"_gbk), d.folder_bytes), megabytes(read("pcdaymb"_gbk), d.pc_day_bytes),
          megabytes(read("keepfreemb"_gbk), d.keep_free_bytes)};
}

}  // namespace

UploadLimits read_upload_limits(const Text& config_file) {
  return limits_read_by([&](const Text& key) { return ini_read(config_file, "upload"_gbk, key); });
}

UploadLimits read_upload_limits_in(const Bytes& config_content) {
  return limits_read_by([&](const Text& key) { return ini_read_in(config_content, "upload"_gbk, key); });
}

int64_t charged_bytes(int64_t file_size) { return std::max(file_size, kLeastChargedBytes); }

std::optional<std::string> upload_refusal(const UploadLimits& limits, int64_t size,
                                          int64_t folder_charged, int64_t pc_today,
                                          int64_t disk_free) {
  // A 10-byte file is charged 65536 bytes. The tests run in order, so the first bound passed names
  // the refusal.
  const int64_t charge = charged_bytes(size);
  if (size <= 0) return "空文件";
  if (pc_today + charge > limits.pc_day_bytes)
    return "这台机器今天已上传 " + mb_text(pc_today) + ", 每台每天最多 " +
           mb_text(limits.pc_day_bytes) + " ([upload] pcdaymb)";
  if (folder_charged + charge > limits.folder_bytes)
    return "上传歌曲已有 " + mb_text(folder_charged) + ", 最多 " + mb_text(limits.folder_bytes) +
           " ([upload] foldermb)";
  if (disk_free < 0) return "不知磁盘还剩多少空间";
  // The disk loses the file's real size, not its charge.
  if (disk_free - size < limits.keep_free_bytes)
    return "磁盘只剩 " + mb_text(disk_free) + ", 须为记录文件留 " +
           mb_text(limits.keep_free_bytes) + " ([upload] keepfreemb)";
  return std::nullopt;
}

}  // namespace hall
