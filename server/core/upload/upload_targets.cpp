#include "server/core/upload/upload_targets.h"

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
  Text path = upload_path(upload_folder, name);
  if (name_in_use(path)) {
    set_target(client_ip, nullptr);
    return upload_name_taken_reply();
  }
  set_target(client_ip, uploads_allowed ? &path : nullptr);
  return upload_name_free_reply();
}

Bytes UploadTargets::store_call(const Text& client_ip, const Bytes& file, bool uploads_allowed) {
  Text path;
  if (!take_target(client_ip, &path) || !uploads_allowed) return upload_failed_reply();
  std::lock_guard<std::mutex> lock(write_mu_);
  if (name_in_use(path)) return upload_failed_reply();
  return file_write_all(path, file) ? upload_stored_reply() : upload_failed_reply();
}

bool UploadTargets::has_target(const Text& client_ip) const {
  std::lock_guard<std::mutex> lock(targets_mu_);
  return targets_.count(client_ip) != 0;
}

void UploadTargets::set_target(const Text& client_ip, const Text* path) {
  std::lock_guard<std::mutex> lock(targets_mu_);
  if (path) {
    targets_[client_ip] = *path;
  } else {
    targets_.erase(client_ip);
  }
}

bool UploadTargets::take_target(const Text& client_ip, Text* path) {
  std::lock_guard<std::mutex> lock(targets_mu_);
  auto it = targets_.find(client_ip);
  if (it == targets_.end()) return false;
  *path = it->second;
  targets_.erase(it);
  return true;
}

}  // namespace hall
