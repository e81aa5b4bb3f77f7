#include "server/core/upload/upload_targets.h"

#include <cstdint>
#include <cstdio>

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

Text UploadTargets::check_name(const Text& client_ip, const Text& upload_folder, const Text& name,
                               bool uploads_allowed) {
  if (!is_gbk_name(name)) {
    set_target(client_ip, nullptr);
    return upload_name_invalid_reply();
  }
  if (!is_bare_upload_name(name)) {
    set_target(client_ip, nullptr);
    return upload_name_taken_reply();
  }
  Target target{upload_folder, upload_path(upload_folder, name)};
  if (name_in_use(target.path)) {
    set_target(client_ip, nullptr);
    return upload_name_taken_reply();
  }
  set_target(client_ip, uploads_allowed ? &target : nullptr);
  return upload_name_free_reply();
}

Bytes UploadTargets::store_call(const Text& client_ip, const Bytes& file, bool uploads_allowed,
                                const UploadLimits& limits, DateTime now) {
  Target target;
  if (!take_target(client_ip, &target) || !uploads_allowed) return upload_failed_reply();
  std::lock_guard<std::mutex> lock(write_mu_);
  if (name_in_use(target.path)) return upload_failed_reply();
  const auto size = static_cast<int64_t>(file.size());
  if (auto why = refusal(client_ip, target.folder, size, limits, now)) {
    if (said_.first_for(client_ip, now)) {
      std::fprintf(stderr, "hallserver: 拒收上传: %s 的 %lld 字节: %s\n", client_ip.gbk().c_str(),
                   static_cast<long long>(size), why->c_str());
      std::fflush(stderr);
    }
    return upload_failed_reply();
  }
  if (!file_write_all(target.path, file)) return upload_failed_reply();
  day_totals_.add(client_ip, now, charged_bytes(size));
  return upload_stored_reply();
}

std::optional<std::string> UploadTargets::refusal(const Text& client_ip, const Text& folder,
                                                  int64_t size, const UploadLimits& limits,
                                                  DateTime now) {
  if (!day_totals_.has_room_for(client_ip, now)) return "今天上传过的机器已满 4096 台";
  const int64_t pc_today = day_totals_.today(client_ip, now);
  // A PC past its own share is refused without a scan of the folder (an
  // empty folder and a free disk can only pass more).
  if (auto why = upload_refusal(limits, size, 0, pc_today, INT64_MAX)) return why;
  // The whole folder counts, the staff's own files too: it is one disk.
  const auto sizes = folder_file_sizes(folder);
  if (!sizes) return "上传歌曲文件夹读不出";
  int64_t folder_charged = 0;
  for (int64_t s : *sizes) folder_charged += charged_bytes(s);
  return upload_refusal(limits, size, folder_charged, pc_today, disk_free_bytes(folder));
}

bool UploadTargets::has_target(const Text& client_ip) const {
  std::lock_guard<std::mutex> lock(targets_mu_);
  return targets_.count(client_ip) != 0;
}

void UploadTargets::set_target(const Text& client_ip, const Target* target) {
  std::lock_guard<std::mutex> lock(targets_mu_);
  if (target) {
    targets_[client_ip] = *target;
  } else {
    targets_.erase(client_ip);
  }
}

bool UploadTargets::take_target(const Text& client_ip, Target* target) {
  std::lock_guard<std::mutex> lock(targets_mu_);
  auto it = targets_.find(client_ip);
  if (it == targets_.end()) return false;
  *target = it->second;
  targets_.erase(it);
  return true;
}

}  // namespace hall
