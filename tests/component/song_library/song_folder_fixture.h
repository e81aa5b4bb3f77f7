#pragma once
// A console whose 歌曲 folder a test fills before or after start-up, and a
// wait for the worker threads of the library list.

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/console/console_fixture.h"
#include "tests/support/temp_dir.h"

namespace hall::testing {

// An MP3-like file: some audio bytes, then an ID3v1 block whose marker,
// artist and album are given (each field cut or zero-padded to 30 bytes).
inline Bytes tagged_song(const Bytes& artist, const Bytes& album = "", const Bytes& marker = "TAG") {
  auto field = [](Bytes f) {
    f.resize(30, '\0');
    return f;
  };
  Bytes block = marker + field("title") + field(artist) + field(album) + "2026" + field("") + "\x0c";
  return Bytes(300, '\xff') + block;
}

class SongFolderTest : public ConsoleTest {
 protected:
  std::filesystem::path songs() const { return path() / "歌曲"; }
  // `name` is UTF-8, as on disk.
  void put_song(const std::string& name, const Bytes& content = Bytes(200, '\xff')) {
    write_file(songs() / name, content);
  }
  Text cell(const char* list, int row, int column) { return win().list(list).cell(row, column); }
  // A refresh reads the folder on workers: the catalogue is in place once
  // 超级按钮28 is enabled again, the library list once it holds `rows`.
  bool refreshed(int rows) {
    return wait_for([&] {
      return !win().button("超级按钮28").disabled() && win().list("超级列表框10").row_count() == rows;
    });
  }
};

}  // namespace hall::testing
