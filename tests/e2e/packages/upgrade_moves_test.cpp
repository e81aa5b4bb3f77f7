// The upgrade from the first release's layout as a café lives it: the
// café's files move to their place by renames, so every byte stays, a file
// still being written included; an administrator's link stays the link it
// is; only across file systems are they copied, the originals kept whole;
// and what root's terminal shows of a name a member chose is plain text.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>

#include "tests/e2e/packages/open_watch.h"
#include "tests/e2e/packages/packages_fixture.h"
#include "tools/cafe_copy/safe_open.h"

namespace hall::testing {
namespace {

// Lines of the scripts and their tools (not dpkg's own).
std::vector<std::string> said(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    for (const char* who : {"hall-server:", "hall-client:", "prepare-folder:", "copy_cafe_files:"})
      if (line.starts_with(who)) lines.push_back(line);
  return lines;
}

// How many of those lines say all of `parts`.
int lines_saying(const std::string& out, std::initializer_list<const char*> parts) {
  int n = 0;
  for (const std::string& line : said(out))
    n += std::all_of(parts.begin(), parts.end(), [&](const char* p) { return line.find(p) != std::string::npos; });
  return n;
}

// A tmpfs of `mb` MiB at `at`, seen by this thread and the programs it
// starts only, gone when the test's process ends.
class OtherFileSystem {
 public:
  OtherFileSystem(const fs::path& at, int mb) : at_(at) {
    fs::create_directories(at);
    ok_ = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
          mount("tmpfs", at.c_str(), "tmpfs", 0, ("size=" + std::to_string(mb) + "m").c_str()) == 0;
  }
  ~OtherFileSystem() {
    if (ok_) umount2(at_.c_str(), MNT_DETACH);
  }
  bool ok() const { return ok_; }
  int64_t used_bytes() const {
    struct statvfs s {};
    statvfs(at_.c_str(), &s);
    return static_cast<int64_t>(s.f_blocks - s.f_bfree) * static_cast<int64_t>(s.f_frsize);
  }

 private:
  fs::path at_;
  bool ok_ = false;
};

void set_keepfree(const fs::path& config, int mb) {
  ini_write(Text::from_utf8(config.string()), "upload"_gbk, "keepfreemb"_gbk, Text::from_utf8(std::to_string(mb)));
}

// root, before the upgrade, had moved edb/ and 歌曲/ to a bigger disk and
// linked them from the program folder (by an absolute or a relative
// name): the links move to the café's place as they are, the records are
// used from there, and the upgrade says nothing.
TEST_F(Packages, AnAdministratorsLinkStaysTheAdministrators) {
  for (bool relative : {false, true}) {
    SCOPED_TRACE(relative ? "relative link" : "absolute link");
    make_root();
    install_deb(group_writable_layout_deb());
    const fs::path folder = root() / kServerFolder;
    const fs::path disk = root() / "srv/data";
    fs::create_directories(disk);
    write_file(folder / "edb/marker", "the café's records");
    write_file(folder / "歌曲/我的歌.mp3", "一首歌");
    for (const char* entry : {"edb", "歌曲"}) {
      fs::rename(folder / entry, disk / entry);
      fs::create_directory_symlink(relative ? fs::path("../../srv/data") / entry : disk / entry, folder / entry);
    }
    Ran r = dpkg_bounded("-i " + quoted(deb("hall-server")));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(said(r.out), std::vector<std::string>{}) << r.out;
    for (const char* entry : {"edb", "歌曲"}) {
      SCOPED_TRACE(entry);
      EXPECT_TRUE(fs::is_symlink(root() / kServerCafe / entry));
      EXPECT_EQ(fs::canonical(folder / entry), fs::canonical(disk / entry));
    }
    EXPECT_EQ(read_file(folder / "edb/marker"), "the café's records");
    EXPECT_EQ(read_file(folder / "歌曲/我的歌.mp3"), "一首歌");
    EXPECT_FALSE(fs::exists(root() / "opt/hall.moving"));
  }
}

// A staff copy of a song is still being written through a descriptor
// opened before the upgrade: every byte written before, during and after
// it is in the café's place.
TEST_F(Packages, AFileBeingWrittenAcrossTheUpgradeKeepsEveryByte) {
  install_deb(group_writable_layout_deb());
  int writer = open((root() / kServerFolder / "歌曲/拷贝中.mp3").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0664);
  ASSERT_GE(writer, 0);
  const std::string chunk(64 * 1024, 'x');
  size_t written = 0;
  auto write_some = [&](int chunks) {
    for (int i = 0; i < chunks; ++i) written += static_cast<size_t>(std::max<ssize_t>(0, write(writer, chunk.data(), chunk.size())));
  };
  write_some(16);
  std::atomic<bool> upgrading{true};
  std::thread during([&] {
    while (upgrading) {
      write_some(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  Ran r = dpkg_bounded("-i " + quoted(deb("hall-server")));
  upgrading = false;
  during.join();
  write_some(16);
  close(writer);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(fs::file_size(root() / kServerCafe / "歌曲/拷贝中.mp3"), written);
}

// A folder a staff login made with umask 022 (not the group's to write)
// moves with everything in it, and the upgrade has nothing to say.
TEST_F(Packages, AStaffSubfolderMovesWithoutAWord) {
  install_deb(group_writable_layout_deb());
  const fs::path songs = root() / kServerFolder / "歌曲";
  ASSERT_EQ(as_member("umask 022\nmkdir -p " + quoted(songs / "老歌/八十年代") + "\necho 一首老歌 > " +
                      quoted(songs / "老歌/八十年代/老歌.mp3") + "\n").status, 0);
  Ran r = dpkg_bounded("-i " + quoted(deb("hall-server")));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(said(r.out), std::vector<std::string>{}) << r.out;
  EXPECT_EQ(read_file(root() / kServerCafe / "歌曲/老歌/八十年代/老歌.mp3"), "一首老歌\n");
  EXPECT_FALSE(fs::exists(root() / "opt/hall.moving"));
}

// /var/lib is on another disk than /opt: the café's files are copied (no
// set-ID bit, no fifo), the originals stay whole where only root may look,
// and one line says where and why.
TEST_F(Packages, OnAnotherFileSystemTheFilesAreCopiedAndTheOriginalsKept) {
  install_deb(group_writable_layout_deb());
  const fs::path folder = root() / kServerFolder;
  set_keepfree(folder / "config.ini", 1);
  set_ini(folder / "config.ini", "port", "8123");
  write_file(folder / "edb/marker", "the café's records");
  ASSERT_EQ(as_member("cd " + quoted(folder / "歌曲") + "\necho 一首歌 > 我的歌.mp3\n"
                      "printf '#!/bin/sh\\nid\\n' > sgidsh; chmod 2755 sgidsh\nmkfifo pipe.mp3\n").status, 0);
  OtherFileSystem disk(root() / kServerCafe, 64);
  ASSERT_TRUE(disk.ok()) << strerror(errno);
  Ran r = dpkg_bounded("-i " + quoted(deb("hall-server")));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(status("hall-server").substr(0, 21), "install ok installed ");
  const fs::path cafe = root() / kServerCafe, kept = root() / "opt/hall.moving/files";
  EXPECT_NE(read_file(cafe / "config.ini").find("port=8123"), std::string::npos);
  EXPECT_EQ(read_file(cafe / "edb/marker"), "the café's records");
  EXPECT_EQ(read_file(cafe / "歌曲/我的歌.mp3"), "一首歌\n");
  EXPECT_EQ(read_file(kept / "歌曲/我的歌.mp3"), "一首歌\n");
  EXPECT_EQ(read_file(kept / "edb/marker"), "the café's records");
  EXPECT_NE(read_file(kept / "config.ini").find("port=8123"), std::string::npos);
  for (const auto& [path, n] : nodes()) {
    if (!path.starts_with(kServerCafe)) continue;
    EXPECT_FALSE(n.type == 'f' && (n.mode & 06000)) << "set-ID: " << path;
    EXPECT_NE(n.type, 'p') << "fifo: " << path;
  }
  EXPECT_EQ(lines_saying(r.out, {"another file system", "/opt/hall.moving"}), 1) << r.out;
}

// Songs larger than the café's disk has room for (sparse: they take no
// room where they are) are refused before anything of them is written;
// the settings and records come first, and the package is configured.
TEST_F(Packages, WhatDoesNotFitOnTheOtherDiskIsRefusedBeforeItIsWritten) {
  install_deb(group_writable_layout_deb());
  const fs::path folder = root() / kServerFolder;
  set_keepfree(folder / "config.ini", 1);
  write_file(folder / "edb/marker", "the café's records");
  {
    int big = open((folder / "歌曲/大.mp3").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0664);
    ASSERT_GE(big, 0);
    ASSERT_EQ(ftruncate(big, off_t{1} << 30), 0);
    close(big);
  }
  OtherFileSystem disk(root() / kServerCafe, 32);
  ASSERT_TRUE(disk.ok()) << strerror(errno);
  Ran r = dpkg_bounded("-i " + quoted(deb("hall-server")));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(status("hall-server").substr(0, 21), "install ok installed ");
  EXPECT_EQ(read_file(root() / kServerCafe / "edb/marker"), "the café's records");
  EXPECT_FALSE(fs::exists(root() / kServerCafe / "歌曲/大.mp3"));
  EXPECT_LT(disk.used_bytes(), int64_t{8} << 20);
  EXPECT_EQ(fs::file_size(root() / "opt/hall.moving/files/歌曲/大.mp3"), uintmax_t{1} << 30);
  // Refused before anything of it was written, for want of room.
  EXPECT_EQ(lines_saying(r.out, {"歌曲: it holds 1025 MB", "keepfreemb"}), 1) << r.out;
}

// The step's time bound stops a copy to another disk that something holds
// (here a folder whose opening waits): the package is configured all the
// same, the line says which entries were not copied, and their originals
// are intact.
TEST_F(Packages, WhenTheTimeBoundStopsTheCopyTheLineSaysWhatWasNotCopied) {
  install_deb(group_writable_layout_deb());
  const fs::path folder = root() / kServerFolder;
  set_keepfree(folder / "config.ini", 1);
  write_file(folder / "歌曲/我的歌.mp3", "一首歌");
  OpenWatch watch([](const Opener&) { std::this_thread::sleep_for(std::chrono::seconds(6)); });
  ASSERT_TRUE(watch.ok());
  ASSERT_TRUE(watch.mark(folder / "歌曲"));
  OtherFileSystem disk(root() / kServerCafe, 64);
  ASSERT_TRUE(disk.ok()) << strerror(errno);
  Ran r = run("HALL_STEP_SECONDS=2 timeout -k 10 240 dpkg --root=" + quoted(root()) +
              " --force-script-chrootless --force-depends -i " + quoted(deb("hall-server")));
  watch.stop();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(status("hall-server").substr(0, 21), "install ok installed ");
  EXPECT_NE(r.out.find("stopped after 2 seconds; not copied: 歌曲 上传歌曲 pic sound/定时播音 (the originals are intact in "
                       "/opt/hall.moving/files)"),
            std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_regular_file(root() / kServerCafe / "config.ini"));
  EXPECT_EQ(read_file(root() / "opt/hall.moving/files/歌曲/我的歌.mp3"), "一首歌");
}

// Names a member left in the program folder, with terminal commands in
// them: what the upgrade prints of them is valid UTF-8 without a control
// character, each such byte written as an octal escape.
TEST_F(Packages, NamesReachRootsTerminalAsPlainText) {
  install_deb(group_writable_layout_deb());
  const std::vector<std::string> names = {"a\xc2\x9b" "31mb", "c\xc2\x9d" "0;title\xc2\x9c" "d", "e\x9b" "31mf",
                                          "g\x1b[31mh", "i\x7fj", "k\x01l", "m\\033[31mn"};
  for (const std::string& name : names) write_file(root() / kServerFolder / name, "x");
  std::string chown_all;
  for (const std::string& name : names) chown_all += quoted(root() / kServerFolder / name) + " ";
  ASSERT_EQ(run("chown " + std::to_string(kMember) + " " + chown_all).status, 0);
  Ran r = dpkg_bounded("-i " + quoted(deb("hall-server")));
  EXPECT_EQ(r.status, 0) << r.out;
  const auto* s = reinterpret_cast<const unsigned char*>(r.out.data());
  for (size_t i = 0; i < r.out.size();) {
    const unsigned char c = s[i];
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    ASSERT_NE(len, 0u) << "not UTF-8 at " << i << " in\n" << printable(r.out);
    ASSERT_LE(i + len, r.out.size());
    for (size_t k = 1; k < len; ++k) ASSERT_EQ(s[i + k] & 0xC0, 0x80) << "not UTF-8 at " << i;
    EXPECT_FALSE(len == 1 && ((c < 0x20 && c != '\n') || c == 0x7F)) << "C0 at " << i;
    EXPECT_FALSE(len == 2 && c == 0xC2 && s[i + 1] < 0xA0) << "C1 at " << i << " in\n" << printable(r.out);
    i += len;
  }
  for (const char* escaped : {"a\\302\\23331mb", "e\\23331mf", "g\\033[31mh", "i\\177j"})
    EXPECT_NE(r.out.find(escaped), std::string::npos) << escaped << "\n" << r.out;
}

// A member renames a file of the first release to a name with a newline
// whose first line is a name dpkg knows: it is not the package's, it is
// set aside, and purging the package removes the program folder.
TEST_F(Packages, ANameWithANewlineIsNotThePackagesOwn) {
  install_deb(group_writable_layout_deb());
  const fs::path folder = root() / kServerFolder;
  ASSERT_EQ(as_member("cd " + quoted(folder) + "\nmv hallserver \"$(printf 'skin\\nx')\"\n").status, 0);
  install("hall-server");
  Ran r = dpkg("--purge hall-server");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("'/opt/hall' not empty"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(folder));
}

// A member swaps a folder of the café's place for a link to a file of the
// step's own right after the step opened the folder: the step's change of
// modes reaches the folder it opened, never the file the link names.
TEST_F(Packages, TheStepChangesModesOnWhatItOpenedNotOnAName) {
  install("hall-server");
  const fs::path cafe = root() / kServerCafe;
  const int hall_user = uid_of("_hall");
  struct stat pic {};
  ASSERT_EQ(lstat((cafe / "pic").c_str(), &pic), 0);
  ASSERT_EQ(static_cast<int>(pic.st_uid), hall_user);
  std::atomic<int> swaps{0};
  OpenWatch watch([&](const Opener& o) {
    if (o.uid != hall_user || swaps > 0) return;
    std::error_code ec;
    fs::rename(cafe / "pic", cafe / "pic.gone", ec);
    fs::create_symlink("client.ini", cafe / "pic", ec);
    if (!ec) ++swaps;
  });
  ASSERT_TRUE(watch.ok());
  ASSERT_TRUE(watch.mark(cafe / "pic"));
  Ran r = dpkg_bounded("-i " + quoted(deb("hall-server")));
  watch.stop();
  EXPECT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(swaps, 1) << "the step never opened pic/";
  struct stat ini {};
  ASSERT_EQ(lstat((cafe / "client.ini").c_str(), &ini), 0);
  EXPECT_EQ(ini.st_mode & 07111, 0u) << std::oct << (ini.st_mode & 07777);
}

}  // namespace
}  // namespace hall::testing
