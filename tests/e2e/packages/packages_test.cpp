// The two Debian packages as a café gets them: unpacked into a scratch root
// (what dpkg -i puts on disk) and configured by their own postinst script
// for that root, under fakeroot, so that owners and modes are what dpkg
// would leave without touching this machine; then hallserver and a
// customer program run from there against each other.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cctype>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>
#include <set>
#include <sstream>
#include <thread>

#include "platform/ini/ini.h"
#include "tests/support/headless_process.h"
#include "tests/support/temp_dir.h"

namespace hall::testing {
namespace {

namespace fs = std::filesystem;

const char* const kServerFolder = "opt/hall";
const char* const kClientFolder = "opt/hall-client";
const char* const kServerCafe = "var/lib/hall";
const char* const kClientCafe = "var/lib/hall-client";

struct Ran {
  int status = -1;
  std::string out;
};

Ran run(const std::string& command) {
  Ran r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  r.status = pclose(p);
  return r;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

fs::path deb(const std::string& package) {
  for (const auto& e : fs::directory_iterator(HALL_DEBS_DIR)) {
    std::string name = e.path().filename().string();
    if (name.starts_with(package + "_") && name.ends_with(".deb")) return e.path();
  }
  ADD_FAILURE() << "no " << package << " package in " << HALL_DEBS_DIR;
  return {};
}

std::string field(const std::string& package, const std::string& name) {
  return run("dpkg-deb -f " + quoted(deb(package)) + " " + name).out;
}

void set_ini(const fs::path& file, const char* key, const std::string& value) {
  ini_write(Text::from_utf8(file.string()), "config"_gbk, Text::from_utf8(key),
            Text::from_utf8(value));
}

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

int free_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = loopback(0);
  socklen_t len = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// Remote ports of the established TCP connections process `pid` holds.
std::set<int> connected_ports(qint64 pid) {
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
bool accepts(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = loopback(port);
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

bool wait_until(const std::function<bool()>& ready, int ms) {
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

class Packages : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_.path() / "etc");
    write_file(root_.path() / "etc/group", "root:x:0:\n");
    write_file(root_.path() / "etc/gshadow", "root:*::\n");
    write_file(root_.path() / "etc/passwd", "root:x:0:0:root:/root:/bin/sh\n");
    write_file(work_.path() / "fakeroot.state", "");
  }
  // Runs shell commands as root of the scratch root: fakeroot keeps the
  // owners and modes they set from one run to the next.
  Ran as_root(const std::string& commands) {
    fs::path script = work_.path() / "commands.sh";
    write_file(script, "set -e\n" + commands);
    fs::path state = work_.path() / "fakeroot.state";
    return run("fakeroot -i " + quoted(state) + " -s " + quoted(state) + " sh " + quoted(script));
  }
  void unpack(const std::string& package) {
    Ran r = as_root("dpkg -x " + quoted(deb(package)) + " " + quoted(root_.path()) + "\n");
    ASSERT_EQ(r.status, 0) << r.out;
  }
  // What dpkg does after unpacking: the package's postinst, for this root.
  void configure(const std::string& package) {
    fs::path control = work_.path() / (package + ".control");
    Ran r = as_root("rm -rf " + quoted(control) + "\ndpkg-deb -e " + quoted(deb(package)) + " " +
                    quoted(control) + "\nDPKG_ROOT=" + quoted(root_.path()) + " sh -e " +
                    quoted(control / "postinst") + " configure\n");
    ASSERT_EQ(r.status, 0) << r.out;
  }
  void install(const std::string& package) {
    unpack(package);
    configure(package);
  }
  // Every path of the scratch root, relative to it, as root sees it.
  std::map<std::string, Node> nodes() {
    std::map<std::string, Node> all;
    std::istringstream lines(as_root("find " + quoted(root_.path()) + " -mindepth 1 -printf '%U %G %m %y %P\\n'\n").out);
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
  int hall_gid() {
    std::istringstream lines(read_file(root_.path() / "etc/group"));
    std::string line;
    while (std::getline(lines, line))
      if (line.starts_with("hall:")) return std::stoi(line.substr(line.find(':', 5) + 1));
    return -1;
  }
  void start(QProcess& p, const char* folder, const char* program) {
    ASSERT_TRUE(start_headless(p, root_.path() / folder / program, root_.path())) << program;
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

  TempDir root_;
  TempDir work_;
};

TEST_F(Packages, DependOnRuntimePackagesOnlyAndConfigureThroughPostinst) {
  for (const char* package : {"hall-server", "hall-client"}) {
    SCOPED_TRACE(package);
    std::string depends = field(package, "Depends");
    EXPECT_NE(depends.find("libqt6widgets6"), std::string::npos) << depends;
    EXPECT_NE(depends.find("qt6-qpa-plugins"), std::string::npos) << depends;
    EXPECT_NE(depends.find("fonts-wqy-microhei"), std::string::npos) << depends;
    EXPECT_NE(depends.find("qt6-translations-l10n"), std::string::npos) << depends;
    EXPECT_EQ(depends.find("-dev"), std::string::npos) << depends;
    EXPECT_EQ(depends.find("build-essential"), std::string::npos) << depends;
    Ran control = run("dpkg-deb -I " + quoted(deb(package)) + " postinst");
    EXPECT_EQ(control.status, 0);
    EXPECT_NE(control.out.find("prepare-folder"), std::string::npos) << control.out;
  }
  EXPECT_NE(field("hall-server", "Depends").find("libsqlcipher"), std::string::npos);
}

TEST_F(Packages, ShipStrippedProgramsEachWithDesktopEntryAndIcon) {
  unpack("hall-server");
  unpack("hall-client");
  const std::pair<const char*, const char*> programs[] = {{"hallserver", kServerFolder},
                                                          {"songdesk", kClientFolder},
                                                          {"shopmenu", kClientFolder},
                                                          {"callbell", kClientFolder},
                                                          {"clientsetup", kClientFolder}};
  for (const auto& [program, folder] : programs) {
    SCOPED_TRACE(program);
    fs::path exe = root_.path() / folder / program;
    ASSERT_TRUE(fs::is_regular_file(exe));
    Ran sections = run("readelf -S -W " + quoted(exe));
    EXPECT_EQ(sections.out.find(".symtab"), std::string::npos) << "not stripped";
    EXPECT_EQ(sections.out.find(".debug_info"), std::string::npos) << "not stripped";

    std::string name = std::string("hall-") + program;
    std::string entry = read_file(root_.path() / "usr/share/applications" / (name + ".desktop"));
    EXPECT_NE(entry.find("Exec=/" + std::string(folder) + "/" + program + "\n"), std::string::npos)
        << entry;
    EXPECT_NE(entry.find("Icon=" + name + "\n"), std::string::npos) << entry;
    // The programs speak Chinese, their menu entries too.
    size_t comment = entry.find("\nComment=");
    ASSERT_NE(comment, std::string::npos) << entry;
    std::string text = entry.substr(comment + 9, entry.find('\n', comment + 1) - comment - 9);
    EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; }) &&
                std::none_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
        << text;
    EXPECT_TRUE(fs::is_regular_file(root_.path() / "usr/share/icons/hicolor/64x64/apps" / (name + ".png")));
  }
  for (const char* folder : {kServerFolder, kClientFolder}) {
    for (const char* asset :
         {"skin/skoh.she", "images/no_picture.jpg", "icons/songdesk.png", "pictures-COPYING.txt"}) {
      EXPECT_TRUE(fs::is_regular_file(root_.path() / folder / asset)) << folder << "/" << asset;
    }
  }
}

// Debian's own check of a package finds nothing to say: each has its
// copyright file (with the pictures' licence) and changelog and a
// maintainer with a real mail host; what the packages do on purpose
// (/opt, the GBK settings template) is overridden with its reason.
TEST_F(Packages, LintianFindsNothingToSay) {
  Ran r = run("lintian --tag-display-limit 0 " + quoted(deb("hall-server")) + " " + quoted(deb("hall-client")));
  std::istringstream lines(r.out);
  std::string tags;
  for (std::string line; std::getline(lines, line);)
    if (line.size() > 2 && line[1] == ':' && std::isupper(static_cast<unsigned char>(line[0]))) tags += line + "\n";
  EXPECT_EQ(tags, "");
  EXPECT_EQ(r.status, 0) << r.out;
}

// Nothing a package ships may be changed by anyone but root, before and
// after its maintainer scripts ran: a member of `hall` who could rename a
// program or setup/ would have root run their own program. Also on an
// upgrade from the layout that gave the program folder to the group.
TEST_F(Packages, WhatIsShippedIsRootsAloneAfterTheMaintainerScripts) {
  std::set<std::string> shipped;
  for (const char* package : {"hall-server", "hall-client"}) {
    std::istringstream listing(run("dpkg-deb -c " + quoted(deb(package))).out);
    std::string perms, owner, size, date, time, path;
    while (listing >> perms >> owner >> size >> date >> time >> path) {
      std::string rest;
      std::getline(listing, rest);  // " -> target" of a link
      EXPECT_EQ(owner, "root/root") << path;
      EXPECT_TRUE(perms[5] != 'w' && perms[8] != 'w' && perms[6] != 's' && perms[3] != 's')
          << perms << " " << path;
      shipped.insert(path.substr(2, path.back() == '/' ? path.size() - 3 : std::string::npos));
    }
  }
  ASSERT_TRUE(shipped.count("opt/hall/hallserver") && shipped.count("opt/hall-client/clientsetup"));

  unpack("hall-server");
  unpack("hall-client");
  // What the earlier layout left: the program folder the group's, the
  // café's settings and announcement files inside it.
  ASSERT_EQ(as_root("chmod 2775 " + quoted(root_.path() / kServerFolder) + "\n").status, 0);
  write_file(root_.path() / kServerFolder / "config.ini", "[config]\ndbpass=qwerty\nport=8123\n");
  write_file(root_.path() / kServerFolder / "sound/定时播音/本店公告.wav", "the café's own");
  configure("hall-server");
  configure("hall-client");

  std::map<std::string, Node> after = nodes();
  const int hall = hall_gid();
  ASSERT_GT(hall, 0) << "postinst made no group hall";
  for (const std::string& path : shipped) {
    if (!after.count(path)) continue;  // opt/, usr/ ... of the root itself
    const Node& n = after[path];
    EXPECT_TRUE(n.uid == 0 && n.gid == 0 && (n.mode & 07022) == 0)
        << path << " " << n.uid << ":" << n.gid << " " << std::oct << n.mode;
  }
  // Nothing inside a program folder is the group's: the café's files are
  // reached there through links only.
  for (const auto& [path, n] : after) {
    if (!path.starts_with("opt/")) continue;
    if (n.type == 'l') continue;
    EXPECT_TRUE(n.gid != hall && (n.mode & 022) == 0) << path << " " << std::oct << n.mode;
  }
  for (const auto& [folder, cafe, files] :
       {std::tuple{kServerFolder, kServerCafe, std::vector<std::string>{"config.ini", "client.ini", "edb", "歌曲", "上传歌曲", "pic", "sound/定时播音"}},
        std::tuple{kClientFolder, kClientCafe, std::vector<std::string>{"client.ini"}}}) {
    const Node& place = after[cafe];
    EXPECT_TRUE(place.uid == 0 && place.gid == hall && place.mode == 02775) << cafe << " " << std::oct << place.mode;
    for (const std::string& file : files) {
      std::string link = std::string(folder) + "/" + file, target = std::string(cafe) + "/" + file;
      EXPECT_EQ(after[link].type, 'l') << link;
      EXPECT_EQ(fs::canonical(root_.path() / link), fs::canonical(root_.path() / target)) << link;
      EXPECT_TRUE(after[target].gid == hall && (after[target].mode & 020)) << target;
    }
  }
  EXPECT_EQ(after["var/lib/hall/edb/sg.edb"].gid, hall);
  EXPECT_TRUE(after["var/lib/hall/edb"].mode & 02000);
  // The earlier layout's files moved to the café's place, unchanged.
  EXPECT_NE(read_file(root_.path() / kServerCafe / "config.ini").find("port=8123"), std::string::npos);
  EXPECT_EQ(read_file(root_.path() / kServerCafe / "sound/定时播音/本店公告.wav"), "the café's own");
}

// The café's settings, records and announcement files are made once, in
// the café's place, and never come from the package, so neither an upgrade
// nor a second configure replaces them.
TEST_F(Packages, CafeFilesAreMadeOnceAndNeverShipped) {
  for (const char* package : {"hall-server", "hall-client"}) {
    std::string files = run("dpkg-deb -c " + quoted(deb(package))).out;
    for (const char* cafe : {"/config.ini\n", "/client.ini\n", "/edb/", "/歌曲/", "/上传歌曲/", "/pic/", "/sound/定时播音/"}) {
      EXPECT_EQ(files.find(std::string(kServerFolder) + cafe), std::string::npos) << package << cafe;
      EXPECT_EQ(files.find(std::string(kClientFolder) + cafe), std::string::npos) << package << cafe;
    }
  }
  install("hall-server");
  install("hall-client");
  fs::path server = root_.path() / kServerFolder;
  fs::path client = root_.path() / kClientFolder;
  for (const char* made : {"config.ini", "client.ini", "edb/sg.edb", "edb/xs.edb", "edb/data.dat", "歌曲", "上传歌曲", "pic",
                           "sound/定时播音/打烊提醒.wav"}) {
    EXPECT_TRUE(fs::exists(root_.path() / kServerCafe / made)) << made;
    EXPECT_TRUE(fs::exists(server / made)) << made;
  }
  EXPECT_TRUE(fs::exists(root_.path() / kClientCafe / "client.ini"));

  // Written through the program folder, as the programs write them.
  set_ini(server / "config.ini", "port", "8123");
  set_ini(client / "client.ini", "serverip", "192.168.1.10");
  write_file(server / "edb/sg.edb", "the café's records");
  write_file(server / "sound/定时播音/本店公告.wav", "the café's own");
  write_file(root_.path() / kServerCafe / "sound/定时播音/打烊提醒.wav", "the café's recording");
  install("hall-server");
  install("hall-client");
  EXPECT_NE(read_file(root_.path() / kServerCafe / "config.ini").find("port=8123"), std::string::npos);
  EXPECT_NE(read_file(root_.path() / kClientCafe / "client.ini").find("serverip=192.168.1.10"), std::string::npos);
  EXPECT_EQ(read_file(server / "edb/sg.edb"), "the café's records");
  EXPECT_EQ(read_file(server / "sound/定时播音/本店公告.wav"), "the café's own");
  EXPECT_EQ(read_file(server / "sound/定时播音/打烊提醒.wav"), "the café's recording");
}

TEST_F(Packages, ServerAndClientRunFromTheUnpackedFolders) {
  install("hall-server");
  install("hall-client");
  const int port = free_port();
  set_ini(root_.path() / kServerFolder / "config.ini", "port", std::to_string(port));
  set_ini(root_.path() / kClientFolder / "client.ini", "serverip", "127.0.0.1");
  set_ini(root_.path() / kClientFolder / "client.ini", "serverport", std::to_string(port));

  QProcess server, desk;
  start(server, kServerFolder, "hallserver");
  // The service port listens from the end of start-up on.
  ASSERT_TRUE(wait_until(
      [&] { return accepts(port) || !running(server); }, 20000));
  ASSERT_TRUE(running(server)) << "hallserver ended at start";

  start(desk, kClientFolder, "songdesk");
  // songdesk holds the service channel and the title channel (7988) open.
  bool connected = wait_until([&] {
    std::set<int> ports = connected_ports(desk.processId());
    return ports.count(port) && ports.count(7988);
  }, 15000);
  EXPECT_TRUE(connected) << "songdesk did not reach hallserver";
  EXPECT_TRUE(running(desk));
  EXPECT_TRUE(running(server));
  stop(desk);
  stop(server);
}

}  // namespace
}  // namespace hall::testing

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // QProcess wants one
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
