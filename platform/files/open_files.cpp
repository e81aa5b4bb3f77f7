// Numbered open files, as the console logic uses them (open, seek, read,
// close, close all).
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/files/files.h"

namespace hall {
namespace {

// Handle numbers only grow from 1, so a closed handle's number is never given out again and 0
// stays free to mean failure.
struct OpenFiles {
  std::mutex mu;
  std::map<int, std::FILE*> files;
  int next = 1;
};

OpenFiles& open_files() {
  static OpenFiles o;
  return o;
}

// Takes no lock of its own: every caller holds open_files().mu first.
std::FILE* find(int handle) {
  auto& o = open_files();
  auto it = o.files.find(handle);
  return it == o.files.end() ? nullptr : it->second;
}

}  // namespace

int file_open(const Text& path, OpenMode mode) {
  const char* m = mode == OpenMode::read ? "rb" : mode == OpenMode::write ? "wb" : "r+b";
  std::FILE* f = std::fopen(native_path(path).c_str(), m);
  // A missing file makes "r+b" fail, so read_write creates it empty with "w+b"; an existing file
  // is opened without truncation.
  if (!f && mode == OpenMode::read_write) f = std::fopen(native_path(path).c_str(), "w+b");
  if (!f) return 0;
  auto& o = open_files();
  std::lock_guard<std::mutex> l(o.mu);
  int h = o.next++;
  o.files[h] = f;
  return h;
}

void file_close(int handle) {
  auto& o = open_files();
  std::lock_guard<std::mutex> l(o.mu);
  auto it = o.files.find(handle);
  if (it == o.files.end()) return;
  std::fclose(it->second);
  o.files.erase(it);
}

void file_close_all() {
  auto& o = open_files();
  std::lock_guard<std::mutex> l(o.mu);
  for (auto& [h, f] : o.files) std::fclose(f);
  o.files.clear();
}

bool file_seek(int handle, int64_t pos) {
  std::lock_guard<std::mutex> l(open_files().mu);
  std::FILE* f = find(handle);
  return f && pos >= 0 && std::fseek(f, static_cast<long>(pos), SEEK_SET) == 0;
}

int64_t file_length(int handle) {
  std::lock_guard<std::mutex> l(open_files().mu);
  std::FILE* f = find(handle);
  if (!f) return -1;
  // Saves the position, seeks to the end for the length, then seeks back, so asking the length
  // does not move the next read.
  long here = std::ftell(f);
  std::fseek(f, 0, SEEK_END);
  long end = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return end;
}

Bytes file_read_bytes(int handle, int64_t count) {
  std::lock_guard<std::mutex> l(open_files().mu);
  std::FILE* f = find(handle);
  if (!f || count == 0) return {};
  Bytes out;
  // A negative count reads 64 KiB chunks until fread gives 0, at the end or on an error.
  if (count < 0) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return out;
  }
  // Sized for the full request, then cut to what fread returned: asking 10 bytes with 4 left gives
  // 4.
  out.resize(static_cast<size_t>(count));
  size_t n = std::fread(out.data(), 1, out.size(), f);
  out.resize(n);
  return out;
}

Text file_read_text(int handle, int64_t count) { return Text::from_gbk(file_read_bytes(handle, count)); }

bool file_write_text(int handle, const Text& t) {
  std::lock_guard<std::mutex> l(open_files().mu);
  std::FILE* f = find(handle);
  // Flushed after each write, so the bytes leave the stream's buffer at once.
  return f && std::fwrite(t.gbk().data(), 1, t.size(), f) == t.size() && std::fflush(f) == 0;
}

}  // namespace hall
