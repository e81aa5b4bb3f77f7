#pragma once
// The scratch root the package tests install into with dpkg --root, a
// staff login of the group `hall` (uid 4242) that acts as such a login can,
// and the first release's package built on the spot.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/ini/ini.h"
#include "tests/support/headless_process.h"
#include "tests/support/temp_dir.h"

namespace hall::testing {

namespace fs = std::filesystem;

inline const char* const kServerFolder = "opt/hall";
inline const char* const kClientFolder = "opt/hall-client";
inline const char* const kServerCafe = "var/lib/hall";
inline const char* const kClientCafe = "var/lib/hall-client";

struct Ran {
  int status = -1;
  std::string out;
};

inline Ran run(const std::string& command) {
  Ran r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  r.status = pclose(p);
  return r;
}

inline std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

inline fs::path deb(const std::string& package) {
  for (const auto& e : fs::directory_iterator(HALL_DEBS_DIR)) {
    std::string name = e.path().filename().string();
    if (name.starts_with(package + "_") && name.ends_with(".deb")) return e.path();
  }
  ADD_FAILURE() << "no " << package << " package in " << HALL_DEBS_DIR;
  return {};
}

inline std::string field(const std::string& package, const std::string& name) {
  return run("dpkg-deb -f " + quoted(deb(package)) + " " + name).out;
}

inline void set_ini(const fs::path& file, const char* key, const std::string& value) {
  ini_write(Text::from_utf8(file.string()), "config"_gbk, Text::from_utf8(key),
            Text::from_utf8(value));
}

inline sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Remote ports of the established TCP connections process `pid` holds.
inline std::set<int> connected_ports(qint64 pid) {
  std::set<std::string> inodes;
  std::error_code ec;
  fs::path fds = fs::path("/proc") / std::to_string(pid) / "fd";
  for (fs::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec)) {
    std::string target = fs::read_symlink(it->path(), ec).string();
    if (target.starts_with("socket:[")) inodes.insert(target.substr(8, target.size() - 9));
  }
  std::set<int> ports;
  for (const char* table : {"tcp", "tcp6"}) {
    std::ifstream in(fs::path("/proc") / std::to_string(pid) / "net" / table);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      std::istringstream cols(line);
      std::string slot, local, remote, state, queues, timer, retr, uid, timeout, inode;
      cols >> slot >> local >> remote >> state >> queues >> timer >> retr >> uid >> timeout >> inode;
      if (state == "01" && inodes.count(inode)) {
        ports.insert(std::stoi(remote.substr(remote.find(':') + 1), nullptr, 16));
      }
    }
  }
  return ports;
}

// True when something on this machine accepts a TCP connection on `port`.
inline bool accepts(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = loopback(port);
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

inline bool wait_until(const std::function<bool()>& ready, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return ready();
}

// A path of the scratch root as `find -printf '%U %G %m %y'` shows it.
struct Node {
  int uid = -1, gid = -1;
  unsigned mode = 0;  // permission bits with setuid, setgid and sticky
  char type = '?';    // f, d, l
};

// The staff login of the tests: not root, in the group `hall`.
constexpr int kMember = 4242;

class Packages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "dpkg --root and a staff login's ids need root";
    make_root();
  }
  // A scratch root with what dpkg and the maintainer scripts need of it.
  void make_root() {
    root_ = std::make_unique<TempDir>();
    const fs::path r = root_->path();
    // The group's programs (and the staff login) must reach what is inside.
    fs::permissions(r, fs::perms(0755));
    fs::permissions(work_.path(), fs::perms(0755));
    write_file(r / "etc/group", "root:x:0:\n");
    write_file(r / "etc/gshadow", "root:*::\n");
    write_file(r / "etc/passwd", "root:x:0:0:root:/root:/bin/sh\n");
    write_file(r / "etc/shadow", "root:*:1::::::\n");
    for (const char* file : {"status", "available"}) write_file(r / "var/lib/dpkg" / file, "");
    fs::create_directories(r / "var/lib/dpkg/info");
    fs::create_directories(r / "var/lib/dpkg/updates");
  }
  const fs::path& root() const { return root_->path(); }
  // dpkg for the scratch root: the scripts run outside a chroot with
  // DPKG_ROOT set; the runtime libraries are this machine's.
  Ran dpkg(const std::string& args) {
    return run("dpkg --root=" + quoted(root()) + " --force-script-chrootless --force-depends " + args);
  }
  void install_deb(const fs::path& package) {
    Ran r = dpkg("-i " + quoted(package));
    ASSERT_EQ(r.status, 0) << r.out;
    last_ = r.out;
  }
  void install(const std::string& package) { install_deb(deb(package)); }
  std::string status(const std::string& package) {
    return run("dpkg-query --admindir=" + quoted(root() / "var/lib/dpkg") + " -W -f='${Status} ${Version}' " +
               package).out;
  }
  void unpack(const std::string& package) {
    Ran r = run("dpkg -x " + quoted(deb(package)) + " " + quoted(root()));
    ASSERT_EQ(r.status, 0) << r.out;
  }
  // Runs shell commands as the staff login: its own ids and the group hall.
  Ran as_member(const std::string& commands) {
    fs::path script = work_.path() / "member.sh";
    write_file(script, "set -e\ncd /\n" + commands);
    fs::permissions(script, fs::perms(0644));
    return run("setpriv --reuid=" + std::to_string(kMember) + " --regid=" + std::to_string(kMember) +
               " --groups=" + std::to_string(hall_gid()) + " sh " + quoted(script));
  }
  // Every path of the scratch root, relative to it.
  std::map<std::string, Node> nodes() {
    std::map<std::string, Node> all;
    std::istringstream lines(run("find " + quoted(root()) + " -mindepth 1 -printf '%U %G %m %y %P\\n'").out);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream cols(line);
      Node n;
      std::string mode, path;
      cols >> n.uid >> n.gid >> mode >> n.type;
      std::getline(cols >> std::ws, path);
      n.mode = static_cast<unsigned>(std::stoul(mode, nullptr, 8));
      all[path] = n;
    }
    return all;
  }
  // dpkg with a bound: a hang is a failure, not a stuck test run.
  Ran dpkg_bounded(const std::string& args) {
    return run("timeout -k 10 240 dpkg --root=" + quoted(root()) +
               " --force-script-chrootless --force-depends " + args);
  }
  int uid_of(const std::string& user) {
    std::istringstream lines(read_file(root() / "etc/passwd"));
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with(user + ":")) return std::stoi(line.substr(line.find(':', user.size() + 1) + 1));
    return -1;
  }
  // Whether the maintainer scripts or their tools said anything at all.
  static bool warned(const std::string& out) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      for (const char* who : {"hall-server:", "hall-client:", "prepare-folder:", "copy_cafe_files:",
                              "assemble_program_folder:", "find:", "chmod:"})
        if (line.starts_with(who)) return true;
      if (line.find("Operation not permitted") != std::string::npos || line.find("warning") != std::string::npos)
        return true;
    }
    return false;
  }
  int hall_gid() {
    std::istringstream lines(read_file(root() / "etc/group"));
    std::string line;
    while (std::getline(lines, line))
      if (line.starts_with("hall:")) return std::stoi(line.substr(line.find(':', 5) + 1));
    return -1;
  }
  // The package that kept the café's files in a program folder of the
  // group's (2775 root:hall), as the first release did: its postinst
  // made them there with setup/prepare-folder, and it shipped the
  // announcement files in sound/定时播音/.
  fs::path group_writable_layout_deb() {
    const fs::path tree = work_.path() / "old";
    fs::remove_all(tree);
    const fs::path folder = tree / kServerFolder;
    write_file(folder / "hallserver", "#!/bin/sh\n");
    write_file(folder / "skin/skoh.she", "QWidget {}\n");
    write_file(folder / "setup/config.ini", read_file(fs::path(HALL_SOURCE_DIR) / "assets/config.ini"));
    write_file(folder / "sound/定时播音/打烊提醒.wav", "the first release's 打烊提醒");
    write_file(folder / "sound/定时播音/禁止吸烟提醒.wav", "the first release's 禁止吸烟提醒");
    write_file(folder / "setup/prepare-folder",
               "#!/bin/sh\nset -e\nf=$1 gid=$2\n"
               "[ -e \"$f/config.ini\" ] || cp \"$f/setup/config.ini\" \"$f/config.ini\"\n"
               "mkdir -p \"$f/edb\" \"$f/歌曲\" \"$f/上传歌曲\" \"$f/pic\"\n"
               "chgrp \"$gid\" \"$f\"; chmod 2775 \"$f\"\n"
               "for p in config.ini edb 歌曲 上传歌曲 pic; do chgrp -R \"$gid\" \"$f/$p\"; chmod -R g+rwX \"$f/$p\"; done\n");
    fs::permissions(folder / "setup/prepare-folder", fs::perms(0755));
    fs::permissions(folder / "hallserver", fs::perms(0755));
    write_file(tree / "DEBIAN/control",
               "Package: hall-server\nVersion: 1.0.0\nArchitecture: amd64\n"
               "Maintainer: Hall voice team <hall-voice-team@example.org>\nDescription: the first release\n");
    write_file(tree / "DEBIAN/postinst",
               "#!/bin/sh\nset -e\nroot=${DPKG_ROOT:-}\n"
               "groupadd --system --prefix \"$root\" hall || [ $? -eq 9 ]\n"
               "gid=$(awk -F: '$1 == \"hall\" { print $3 }' \"$root/etc/group\")\n"
               "\"$root/opt/hall/setup/prepare-folder\" \"$root/opt/hall\" \"$gid\"\n");
    fs::permissions(tree / "DEBIAN/postinst", fs::perms(0755));
    Ran md5 = run("cd " + quoted(tree) + " && find opt -type f -exec md5sum {} + > DEBIAN/md5sums");
    EXPECT_EQ(md5.status, 0) << md5.out;
    const fs::path out = work_.path() / "hall-server_1.0.0_amd64.deb";
    Ran built = run("dpkg-deb --root-owner-group -b " + quoted(tree) + " " + quoted(out));
    EXPECT_EQ(built.status, 0) << built.out;
    return out;
  }
  void start(QProcess& p, const char* folder, const char* program) {
    ASSERT_TRUE(start_headless(p, root() / folder / program, root())) << program;
  }
  static bool running(QProcess& p) {
    p.waitForFinished(0);
    return p.state() == QProcess::Running;
  }
  static void stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.kill();
    p.waitForFinished(5000);
  }

  TempDir work_;
  std::unique_ptr<TempDir> root_;
  std::string last_;  // what the last install printed
};

}  // namespace hall::testing
