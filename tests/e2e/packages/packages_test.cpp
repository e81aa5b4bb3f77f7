// The two Debian packages as a café gets them: installed by dpkg into a
// scratch root (dpkg --root, the maintainer scripts run for that root with
// DPKG_ROOT set), as root, with a staff login of the group `hall` that
// does what such a login can; then hallserver and a customer program run
// from there against each other. dpkg and the attacks need real ids, so
// these tests run as root (as CI does); what a planted link points at lies
// inside the scratch root too, so a fault damages nothing of this machine.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cctype>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <tuple>
#include <set>
#include <sstream>
#include <thread>

#include "platform/ini/ini.h"
#include "tests/e2e/packages/open_watch.h"
#include "tests/support/headless_process.h"
#include "tests/support/service_port.h"
#include "tests/support/temp_dir.h"

#include "tests/e2e/packages/packages_fixture.h"

namespace hall::testing {
namespace {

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
    fs::path exe = root() / folder / program;
    ASSERT_TRUE(fs::is_regular_file(exe));
    Ran sections = run("readelf -S -W " + quoted(exe));
    EXPECT_EQ(sections.out.find(".symtab"), std::string::npos) << "not stripped";
    EXPECT_EQ(sections.out.find(".debug_info"), std::string::npos) << "not stripped";

    std::string name = std::string("hall-") + program;
    std::string entry = read_file(root() / "usr/share/applications" / (name + ".desktop"));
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
    EXPECT_TRUE(fs::is_regular_file(root() / "usr/share/icons/hicolor/64x64/apps" / (name + ".png")));
  }
  for (const char* folder : {kServerFolder, kClientFolder}) {
    for (const char* asset :
         {"skin/skoh.she", "images/no_picture.jpg", "icons/songdesk.png", "pictures-COPYING.txt"}) {
      EXPECT_TRUE(fs::is_regular_file(root() / folder / asset)) << folder << "/" << asset;
    }
  }
}

// Debian's own check of a package finds nothing to say: each has its
// copyright file (with the pictures' licence) and changelog and a
// maintainer with a real mail host; what the packages do on purpose
// (/opt, the GBK settings template) is overridden with its reason. The
// programs are built with the distribution's hardening, which lintian
// tells of only when asked for its pedantic notes.
TEST_F(Packages, LintianFindsNothingToSay) {
  Ran r = run("lintian -I --pedantic --tag-display-limit 0 " + quoted(deb("hall-server")) + " " +
              quoted(deb("hall-client")));
  std::istringstream lines(r.out);
  std::string tags, hardening;
  for (std::string line; std::getline(lines, line);) {
    if (line.size() < 2 || line[1] != ':') continue;
    if (line[0] == 'E' || line[0] == 'W') tags += line + "\n";
    if (line.find(" hardening-") != std::string::npos) hardening += line + "\n";
  }
  EXPECT_EQ(tags, "");
  EXPECT_EQ(hardening, "");
  EXPECT_EQ(r.status, 0) << r.out;
}

// A repository offers the packages as an upgrade of the first release.
TEST_F(Packages, AreANewerVersionThanTheFirstReleaseWithItsChangelog) {
  for (const char* package : {"hall-server", "hall-client"}) {
    SCOPED_TRACE(package);
    std::string version = field(package, "Version");
    version.erase(version.find_last_not_of(" \n") + 1);
    EXPECT_EQ(run("dpkg --compare-versions " + version + " gt 1.0.0").status, 0) << version;
    unpack(package);
    Ran log = run("zcat " + quoted(root() / "usr/share/doc" / package / "changelog.gz"));
    EXPECT_TRUE(log.out.starts_with(std::string(package) + " (" + version + ")")) << log.out;
    EXPECT_NE(log.out.find(std::string(package) + " (1.0.0)"), std::string::npos) << log.out;
  }
}

// The maintainer scripts run nothing from a place the group could ever
// have written: they live in /usr/lib/<package>/, never in /opt.
TEST_F(Packages, MaintainerScriptsRunNothingFromTheProgramFolders) {
  for (const char* package : {"hall-server", "hall-client"}) {
    SCOPED_TRACE(package);
    for (const char* script : {"preinst", "postinst", "prerm", "postrm"}) {
      Ran text = run("dpkg-deb -I " + quoted(deb(package)) + " " + script);
      EXPECT_EQ(text.status, 0) << script;
      EXPECT_EQ(text.out.find("/setup/"), std::string::npos) << script << "\n" << text.out;
    }
    std::string files = run("dpkg-deb -c " + quoted(deb(package))).out;
    EXPECT_NE(files.find("./usr/lib/" + std::string(package) + "/prepare-folder"), std::string::npos);
  }
}

// An upgrade from the first release, whose program folder was the group's:
// a staff login swapped setup/ for a folder of its own with programs of
// its own in it, which the first release's scripts would run as root.
// Nothing of it is run; the program folder and all in it become root's,
// the login's folder is set aside; the café's files move to its place, an
// announcement file the café recorded over the shipped one included.
TEST_F(Packages, UpgradeFromTheGroupWritableLayoutRunsNothingAMemberMade) {
  install_deb(group_writable_layout_deb());
  const int hall = hall_gid();
  ASSERT_GT(hall, 0);
  {
    std::map<std::string, Node> old = nodes();
    ASSERT_TRUE(old["opt/hall"].gid == hall && old["opt/hall"].mode == 02775);
  }
  const fs::path folder = root() / kServerFolder;
  write_file(folder / "sound/定时播音/打烊提醒.wav", "the café's recording");
  const std::string pwned = (root() / "pwned").string();
  const std::string evil = "#!/bin/sh\nid -u >> " + pwned + "\n";
  Ran member = as_member(
      "cd " + quoted(folder) + "\n"
      "mv setup setup.orig\nmkdir setup sound.mine\n" +
      "for p in prepare-folder assemble_program_folder change_dbpass; do printf '%s' '" + evil +
      "' > setup/$p; chmod 755 setup/$p; done\n"
      "printf '%s' '" + evil + "' > hallserver.new; chmod 755 hallserver.new\n"
      "ln -s /nonexistent skin.mine\n"
      "printf '[config]\\n' > config.ini.mine\n"
      "echo '一首歌' > 歌曲/我的歌.mp3\n");
  ASSERT_EQ(member.status, 0) << member.out;
  set_ini(folder / "config.ini", "port", "8123");

  install("hall-server");
  EXPECT_FALSE(fs::exists(pwned)) << read_file(pwned);
  EXPECT_EQ(status("hall-server").substr(0, 21), "install ok installed ");

  std::map<std::string, Node> after = nodes();
  for (const auto& [path, n] : after) {
    if (path != "opt/hall" && !path.starts_with("opt/hall/")) continue;
    if (n.type == 'l') {
      EXPECT_EQ(n.uid, 0) << path;
      continue;
    }
    EXPECT_TRUE(n.uid == 0 && n.gid == 0 && (n.mode & 07022) == 0)
        << path << " " << n.uid << ":" << n.gid << " " << std::oct << n.mode;
  }
  EXPECT_FALSE(after.count("opt/hall/setup.orig") || after.count("opt/hall/hallserver.new") ||
               after.count("opt/hall/skin.mine"));
  // What the login made is kept where only root may look, and is not run.
  const Node& aside = after["opt/hall.set-aside"];
  EXPECT_TRUE(aside.type == 'd' && aside.uid == 0 && aside.mode == 0700) << std::oct << aside.mode;
  int set_aside = 0;
  for (const auto& [path, n] : after)
    if (path.starts_with("opt/hall.set-aside/") && path.find('/', 19) == std::string::npos) ++set_aside;
  EXPECT_EQ(set_aside, 6);  // setup, setup.orig, sound.mine, hallserver.new, skin.mine, config.ini.mine

  const fs::path cafe = root() / kServerCafe;
  EXPECT_NE(read_file(cafe / "config.ini").find("port=8123"), std::string::npos);
  EXPECT_EQ(read_file(cafe / "sound/定时播音/打烊提醒.wav"), "the café's recording");
  // The shipped file the café left alone is this release's.
  EXPECT_TRUE(read_file(cafe / "sound/定时播音/禁止吸烟提醒.wav") ==
              read_file(fs::path(HALL_SOURCE_DIR) / "assets/sound/定时播音/禁止吸烟提醒.wav"));
  EXPECT_EQ(read_file(cafe / "歌曲/我的歌.mp3"), "一首歌\n");
  EXPECT_TRUE(fs::is_regular_file(cafe / "edb/sg.edb"));
  EXPECT_FALSE(fs::exists(root() / "opt/hall.moving")) << last_;
  for (const char* file : {"config.ini", "edb", "歌曲", "sound/定时播音"}) {
    EXPECT_EQ(after[std::string(kServerFolder) + "/" + file].type, 'l') << file;
    EXPECT_EQ(fs::canonical(folder / file), fs::canonical(cafe / file)) << file;
  }
  // The staff may write the café's files.
  Ran write = as_member("printf x >> " + quoted(cafe / "config.ini") + "\nprintf x >> " +
                        quoted(cafe / "edb/sg.edb") + "\ntouch " + quoted(cafe / "edb/new") + "\n");
  EXPECT_EQ(write.status, 0) << write.out;
}

// Nothing a package ships may be changed by anyone but root, and what the
// café owns is the group's, in the café's place, reached from the program
// folder through links.
TEST_F(Packages, WhatIsShippedIsRootsAloneAndTheCafesFilesTheGroups) {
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
  install("hall-server");
  install("hall-client");

  std::map<std::string, Node> after = nodes();
  const int hall = hall_gid();
  ASSERT_GT(hall, 0) << "postinst made no group hall";
  for (const std::string& path : shipped) {
    if (!after.count(path)) continue;  // opt/, usr/ ... of the root itself
    const Node& n = after[path];
    EXPECT_TRUE(n.uid == 0 && n.gid == 0 && (n.mode & 07022) == 0)
        << path << " " << n.uid << ":" << n.gid << " " << std::oct << n.mode;
  }
  for (const auto& [folder, cafe, files] :
       {std::tuple{kServerFolder, kServerCafe, std::vector<std::string>{"config.ini", "client.ini", "edb", "歌曲", "上传歌曲", "pic", "sound/定时播音"}},
        std::tuple{kClientFolder, kClientCafe, std::vector<std::string>{"client.ini"}}}) {
    const Node& place = after[cafe];
    EXPECT_TRUE(place.uid == 0 && place.gid == hall && place.mode == 02775) << cafe << " " << std::oct << place.mode;
    for (const std::string& file : files) {
      std::string link = std::string(folder) + "/" + file, target = std::string(cafe) + "/" + file;
      EXPECT_EQ(after[link].type, 'l') << link;
      EXPECT_EQ(fs::canonical(root() / link), fs::canonical(root() / target)) << link;
      EXPECT_TRUE(after[target].gid == hall && (after[target].mode & 020)) << target;
      EXPECT_NE(after[target].uid, 0) << target << " is root's";
    }
  }
  EXPECT_EQ(after["var/lib/hall/edb/sg.edb"].gid, hall);
  EXPECT_TRUE(after["var/lib/hall/edb/sg.edb"].mode & 020);
  EXPECT_TRUE(after["var/lib/hall/edb"].mode & 02000);
}

// A staff login replaces one of the café's entries by a link to what root
// owns, then the package is installed again: configuration completes,
// says which entry is not as expected, and what the link points at is
// as it was. The targets lie in the scratch root, named by absolute path.
TEST_F(Packages, PlantedLinksGainTheirPlanterNothing) {
  struct Case {
    const char* package;
    const char* cafe;
    const char* entry;   // replaced by the link
    const char* target;  // inside the scratch root
  };
  const Case cases[] = {
      {"hall-server", kServerCafe, "client.ini", "etc/passwd"},
      {"hall-server", kServerCafe, "config.ini", "etc/shadow"},
      {"hall-server", kServerCafe, "edb", "root"},
      {"hall-server", kServerCafe, "sound/定时播音", "etc/cron.d"},
      {"hall-server", kServerCafe, "edb/edb.dat", "etc/nologin"},  // dangling
      {"hall-server", kServerCafe, "edb/sg.edb", "etc/shadow"},
      {"hall-client", kClientCafe, "client.ini", "etc/passwd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.package) + " " + c.entry);
    make_root();
    const fs::path r = root();
    write_file(r / "etc/passwd", "root:x:0:0:root:/root:/bin/sh\n");
    write_file(r / "root/.bashrc", "# root's\n");
    fs::create_directories(r / "etc/cron.d");
    fs::permissions(r / "root", fs::perms(0700));
    fs::permissions(r / "etc/shadow", fs::perms(0640));
    install(c.package);
    // What root owns, before: content, mode, owner of every victim.
    auto victims = [&] {
      std::string all;
      for (const char* v : {"etc/passwd", "etc/shadow", "root", "root/.bashrc", "etc/cron.d", "etc/nologin"}) {
        struct stat st {};
        bool there = lstat((r / v).c_str(), &st) == 0;
        all += std::string(v) + (there ? " " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) +
                                             " " + std::to_string(st.st_mode) + " " + read_file(r / v)
                                       : " missing") + "\n";
      }
      std::error_code ec;
      for (const char* d : {"root", "etc/cron.d"})
        for (auto it = fs::directory_iterator(r / d, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
          all += it->path().string() + "\n";
      return all;
    };
    const std::string before = victims();
    const fs::path entry = r / c.cafe / c.entry;
    Ran member = as_member("mv " + quoted(entry) + " " + quoted(fs::path(entry.string() + ".gone")) + " || true\nln -s " +
                           quoted(r / c.target) + " " + quoted(entry) + "\n");
    ASSERT_EQ(member.status, 0) << member.out;

    Ran again = dpkg("-i " + quoted(deb(c.package)));
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(status(c.package).substr(0, 21), "install ok installed ");
    EXPECT_EQ(victims(), before);
    EXPECT_NE(again.out.find(c.entry), std::string::npos) << "not reported:\n" << again.out;
  }
}

// The first release's café files move by renames: what a member planted
// among them stays the member's, with the rights it gave its maker, and
// nothing of root's or of the step's user carries a set-ID bit. (A copy
// across file systems carries none at all: upgrade_moves_test.cpp.)
TEST_F(Packages, UpgradeGivesNobodyRightsTheyDidNotHave) {
  install_deb(group_writable_layout_deb());
  const fs::path songs = root() / kServerFolder / "歌曲";
  Ran member = as_member("cd " + quoted(songs) + "\n"
                         "printf '#!/bin/sh\\nid\\n' > suidsh; chmod 4755 suidsh\n"
                         "printf '#!/bin/sh\\nid\\n' > sgidsh; chmod 2755 sgidsh\n"
                         "mkdir folder; chmod 2775 folder; printf x > folder/inner; chmod 6755 folder/inner\n"
                         "mkfifo pipe.mp3\n"
                         "echo 一首歌 > 我的歌.mp3\n");
  ASSERT_EQ(member.status, 0) << member.out;
  install("hall-server");
  const fs::path cafe = root() / kServerCafe;
  EXPECT_EQ(read_file(cafe / "歌曲/我的歌.mp3"), "一首歌\n");
  const int hall_user = uid_of("_hall");
  int set_id = 0;
  for (const auto& [path, n] : nodes()) {
    if (!path.starts_with(kServerCafe) || n.type != 'f' || !(n.mode & 06000)) continue;
    ++set_id;
    EXPECT_TRUE(n.uid == kMember && n.uid != hall_user) << path << " of " << n.uid << " " << std::oct << n.mode;
  }
  EXPECT_EQ(set_id, 3);  // the member's own three
}

// Root, in the maintainer scripts, opens nothing a member could write:
// every file and folder of the old layout the group could write is opened
// by the unprivileged step alone, which runs in a session of its own, with
// no new privileges, without root's terminal as its input. (Root reads the
// announcement files dpkg installed, root's in a folder only root could
// ever write, to tell those still as shipped.) The watch holds each open
// until its opener is looked at.
TEST_F(Packages, RootOpensNothingOfTheGroupsAndTheStepRunsAlone) {
  install_deb(group_writable_layout_deb());
  const fs::path folder = root() / kServerFolder;
  write_file(folder / "sound/定时播音/打烊提醒.wav", "the café's recording");
  ASSERT_EQ(as_member("echo 一首歌 > " + quoted(folder / "歌曲/我的歌.mp3") + "\n").status, 0);
  OpenWatch watch;
  ASSERT_TRUE(watch.ok()) << "fanotify: " << strerror(errno);
  for (const char* p : {"config.ini", "sound/定时播音/打烊提醒.wav", "sound/定时播音/禁止吸烟提醒.wav", "歌曲",
                        "歌曲/我的歌.mp3"})
    ASSERT_TRUE(watch.mark(folder / p)) << p;
  Ran r = dpkg_bounded("-i " + quoted(deb("hall-server")));
  watch.stop();
  EXPECT_EQ(r.status, 0) << r.out;
  const std::vector<Opener> openers = watch.openers();
  const int hall_user = uid_of("_hall");
  EXPECT_FALSE(openers.empty());
  for (const Opener& o : openers) {
    SCOPED_TRACE(o.path);
    if (o.uid == 0 && o.path.find("/sound/定时播音/") != std::string::npos) continue;  // dpkg's own
    EXPECT_EQ(o.uid, hall_user);
    EXPECT_NE(o.session, getsid(0)) << "the step shares root's session";
    EXPECT_TRUE(o.no_new_privs);
    EXPECT_EQ(o.fd0, "/dev/null");
  }
  EXPECT_EQ(read_file(root() / kServerCafe / "sound/定时播音/打烊提醒.wav"), "the café's recording");
}

// A member adds a file to the moved song folder through a descriptor it
// holds, each time someone opens that folder: the file is copied or kept,
// never removed, and configuration completes.
TEST_F(Packages, FilesAddedDuringTheUpgradeAreNeverRemoved) {
  install_deb(group_writable_layout_deb());
  const fs::path songs = root() / kServerFolder / "歌曲";
  const int hall = hall_gid();
  int held = open(songs.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  std::vector<std::string> added;
  std::mutex added_mutex;
  OpenWatch watch([&](const Opener& o) {
    std::lock_guard<std::mutex> lock(added_mutex);
    std::string name = "late-" + std::to_string(added.size()) + ".mp3";
    int fd = openat(held, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0664);
    if (fd < 0) return;
    (void)!write(fd, "late", 4);
    (void)!fchown(fd, kMember, hall);
    close(fd);
    added.push_back(name);
    (void)o;
  });
  ASSERT_TRUE(watch.ok());
  ASSERT_TRUE(watch.mark(songs));
  Ran r = dpkg_bounded("-i " + quoted(deb("hall-server")));
  watch.stop();
  close(held);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(status("hall-server").substr(0, 21), "install ok installed ");
  EXPECT_FALSE(added.empty());
  std::map<std::string, Node> after = nodes();
  for (const std::string& name : added) {
    bool kept = false;
    for (const auto& [path, n] : after)
      kept = kept || (n.type == 'f' && fs::path(path).filename() == name &&
                      (path.starts_with(kServerCafe) || path.starts_with("opt/hall.moving")));
    EXPECT_TRUE(kept) << name << " was removed";
  }
}

// A fifo where the café's settings file is: configuration still completes,
// and says which entry is not as expected.
TEST_F(Packages, AFifoInTheCafesPlaceHoldsNothing) {
  install("hall-server");
  const fs::path config = root() / kServerCafe / "config.ini";
  ASSERT_EQ(as_member("mv " + quoted(config) + " " + quoted(fs::path(config.string() + ".gone")) + "\nmkfifo " +
                      quoted(config) + "\n").status, 0);
  Ran r = dpkg_bounded("-i " + quoted(deb("hall-server")));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(status("hall-server").substr(0, 21), "install ok installed ");
  EXPECT_NE(r.out.find("config.ini"), std::string::npos) << r.out;
}

// The café's place already has its records on a bigger disk (edb an
// administrator's link): the upgrade replaces nothing there, loses none of
// the first release's records, and says where they are.
TEST_F(Packages, RecordsNotCopiedStayAndTheTerminalSaysWhere) {
  install_deb(group_writable_layout_deb());
  write_file(root() / kServerFolder / "edb/xs.edb", "the café's sales");
  fs::create_directories(root() / "srv/records");
  fs::create_directories(root() / kServerCafe);
  fs::create_directory_symlink("../../srv/records", root() / kServerCafe / "edb");
  Ran r = dpkg_bounded("-i " + quoted(deb("hall-server")));
  EXPECT_EQ(r.status, 0) << r.out;
  bool kept = false;
  for (const auto& [path, n] : nodes())
    if (path.starts_with("opt/hall.moving") && fs::path(path).filename() == "xs.edb")
      kept = read_file(root() / path) == "the café's sales";
  EXPECT_TRUE(kept) << "the records are gone";
  // One line names both: where the records are kept and what stood in the way.
  EXPECT_NE(r.out.find("/opt/hall.moving/files/edb is kept whole there, root's alone: /var/lib/hall/edb is there already"),
            std::string::npos) << r.out;
  EXPECT_NE(read_file(root() / "srv/records/xs.edb"), "the café's sales");
}

// A member names a file with the longest name a file may have: the
// upgrade sets it aside all the same.
TEST_F(Packages, ALongestNameIsSetAside) {
  install_deb(group_writable_layout_deb());
  const std::string name(255, 'a');
  ASSERT_EQ(as_member("printf x > " + quoted(root() / kServerFolder / name) + "\n").status, 0);
  set_ini(root() / kServerFolder / "config.ini", "port", "8123");
  Ran r = dpkg_bounded("-i " + quoted(deb("hall-server")));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(status("hall-server").substr(0, 21), "install ok installed ");
  EXPECT_NE(read_file(root() / kServerCafe / "config.ini").find("port=8123"), std::string::npos);
  EXPECT_FALSE(fs::exists(root() / kServerFolder / name));
  EXPECT_NE(r.out.find(name), std::string::npos) << "the original name is not told";
}

// An upgrade that fails after the preinst (here a file of another package
// is in the way) leaves the café as it was: the first release installed,
// its files back in its program folder, the folder the group's again.
TEST_F(Packages, AFailedUpgradeLeavesTheCafeAsItWas) {
  install_deb(group_writable_layout_deb());
  const fs::path folder = root() / kServerFolder;
  set_ini(folder / "config.ini", "port", "8123");
  ASSERT_EQ(as_member("echo 一首歌 > " + quoted(folder / "歌曲/我的歌.mp3") + "\nmkdir " + quoted(folder / "mine") +
                      "\n").status, 0);
  const std::map<std::string, Node> before = nodes();
  const fs::path tree = work_.path() / "other";
  write_file(tree / "usr/lib/hall-server/prepare-folder", "#!/bin/sh\n");
  write_file(tree / "DEBIAN/control",
             "Package: hall-other\nVersion: 1.0\nArchitecture: all\n"
             "Maintainer: Someone <someone@example.org>\nDescription: in the way\n");
  const fs::path other = work_.path() / "hall-other.deb";
  ASSERT_EQ(run("dpkg-deb --root-owner-group -b " + quoted(tree) + " " + quoted(other)).status, 0);
  install_deb(other);

  Ran r = dpkg_bounded("-i " + quoted(deb("hall-server")));
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_EQ(status("hall-server"), "install ok installed 1.0.0");
  EXPECT_NE(read_file(folder / "config.ini").find("port=8123"), std::string::npos);
  EXPECT_EQ(read_file(folder / "歌曲/我的歌.mp3"), "一首歌\n");
  std::map<std::string, Node> after = nodes();
  for (const char* p : {"opt/hall", "opt/hall/config.ini", "opt/hall/歌曲", "opt/hall/mine", "opt/hall/edb"}) {
    SCOPED_TRACE(p);
    ASSERT_TRUE(after.count(p));
    const Node &was = before.at(p), &is = after[p];
    EXPECT_TRUE(was.uid == is.uid && was.gid == is.gid && was.mode == is.mode && was.type == is.type)
        << std::oct << was.mode << " " << is.mode;
  }
}

// A member replaces a file the first release shipped with a hard link to
// a file of root's that the group may write: the upgrade changes nothing
// of that file.
TEST_F(Packages, AHardLinkedFileIsNotThePackages) {
  install_deb(group_writable_layout_deb());
  const fs::path victim = root() / "var/lib/victim";
  write_file(victim, "root's, the group may write");
  ASSERT_EQ(chown(victim.c_str(), 0, static_cast<gid_t>(hall_gid())), 0);
  fs::permissions(victim, fs::perms(0660));
  const fs::path folder = root() / kServerFolder;
  ASSERT_EQ(as_member("ln " + quoted(victim) + " " + quoted(folder / "hl") + "\nmv -f " + quoted(folder / "hl") + " " +
                      quoted(folder / "hallserver") + "\n").status, 0);
  Ran r = dpkg_bounded("-i " + quoted(deb("hall-server")));
  EXPECT_EQ(r.status, 0) << r.out;
  const Node n = nodes()["var/lib/victim"];
  EXPECT_EQ(n.mode, 0660u) << std::oct << n.mode;
  EXPECT_EQ(n.gid, hall_gid());
  EXPECT_EQ(read_file(victim), "root's, the group may write");
}

// A folder of the café's place a member replaced with a link to a place
// of its own (here the root's tmp/): nothing is made through it, and the
// terminal says so.
TEST_F(Packages, NothingIsMadeThroughALinkOneLevelDown) {
  install("hall-server");
  const fs::path shared = root() / "tmp";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms(01777));
  const fs::path sound = root() / kServerCafe / "sound";
  ASSERT_EQ(as_member("mv " + quoted(sound) + " " + quoted(fs::path(sound.string() + ".gone")) + "\nln -s " + quoted(shared) +
                      " " + quoted(sound) + "\n").status, 0);
  Ran r = dpkg_bounded("-i " + quoted(deb("hall-server")));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::is_empty(shared)) << "made through the link";
  EXPECT_NE(r.out.find("sound"), std::string::npos) << r.out;
}

// A warning means something is wrong: a clean upgrade from the first
// release, and a second configure after a member added a song, print none.
TEST_F(Packages, CleanUpgradeAndReconfigureWarnOfNothing) {
  install_deb(group_writable_layout_deb());
  Ran upgrade = dpkg_bounded("-i " + quoted(deb("hall-server")));
  EXPECT_EQ(upgrade.status, 0) << upgrade.out;
  EXPECT_FALSE(warned(upgrade.out)) << upgrade.out;
  ASSERT_EQ(as_member("echo 一首歌 > " + quoted(root() / kServerCafe / "歌曲/我的歌.mp3") + "\nmkdir " +
                      quoted(root() / kServerCafe / "歌曲/专辑") + "\n").status, 0);
  for (const char* package : {"hall-server", "hall-client"}) {
    SCOPED_TRACE(package);
    install(package);
    Ran again = dpkg_bounded("-i " + quoted(deb(package)));
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_FALSE(warned(again.out)) << again.out;
  }
}

// Removing and purging the packages: the program folders go, an /opt
// that was there before stays, what the upgrade set aside stays, root's
// alone, and the terminal says where; the café's records, songs and
// settings in /var/lib stay, which the README tells how to remove.
TEST_F(Packages, RemoveAndPurgeLeaveOptAndSayWhatIsKept) {
  fs::create_directories(root() / "opt");
  fs::permissions(root() / "opt", fs::perms(0755));
  install_deb(group_writable_layout_deb());
  ASSERT_EQ(as_member("mkdir " + quoted(root() / kServerFolder / "mine") + "\n").status, 0);
  install("hall-server");
  install("hall-client");
  ASSERT_TRUE(fs::exists(root() / "opt/hall.set-aside"));
  for (const char* how : {"--remove", "--purge"}) {
    SCOPED_TRACE(how);
    Ran r = dpkg(std::string(how) + " hall-server hall-client");
    EXPECT_EQ(r.status, 0) << r.out;
    // dpkg says /opt is not empty: the set-aside place is in it.
    for (const char* folder : {"'/opt/hall' not empty", "'/opt/hall-client' not empty"})
      EXPECT_EQ(r.out.find(folder), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("/opt/hall.set-aside"), std::string::npos) << r.out;
    ASSERT_TRUE(fs::is_directory(root() / "opt")) << "/opt was there before";
    std::error_code ec;
    for (auto it = fs::directory_iterator(root() / "opt", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      EXPECT_TRUE(name == "hall.set-aside" || name == "hall.moving") << "left behind: " << name;
      const Node n = nodes()["opt/" + name];
      EXPECT_TRUE(n.uid == 0 && n.mode == 0700) << name << " " << std::oct << n.mode;
    }
  }
  EXPECT_TRUE(fs::is_regular_file(root() / kServerCafe / "edb/sg.edb"));
  EXPECT_TRUE(fs::is_regular_file(root() / kServerCafe / "config.ini"));
  EXPECT_TRUE(fs::is_regular_file(root() / kClientCafe / "client.ini"));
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
  fs::path server = root() / kServerFolder;
  fs::path client = root() / kClientFolder;
  for (const char* made : {"config.ini", "client.ini", "edb/sg.edb", "edb/xs.edb", "edb/data.dat", "歌曲", "上传歌曲", "pic",
                           "sound/定时播音/打烊提醒.wav"}) {
    EXPECT_TRUE(fs::exists(root() / kServerCafe / made)) << made;
    EXPECT_TRUE(fs::exists(server / made)) << made;
  }
  EXPECT_TRUE(fs::exists(root() / kClientCafe / "client.ini"));

  // Written through the program folder, as the programs write them.
  set_ini(server / "config.ini", "port", "8123");
  set_ini(client / "client.ini", "serverip", "192.168.1.10");
  write_file(server / "edb/sg.edb", "the café's records");
  write_file(server / "sound/定时播音/本店公告.wav", "the café's own");
  write_file(root() / kServerCafe / "sound/定时播音/打烊提醒.wav", "the café's recording");
  install("hall-server");
  install("hall-client");
  EXPECT_NE(read_file(root() / kServerCafe / "config.ini").find("port=8123"), std::string::npos);
  EXPECT_NE(read_file(root() / kClientCafe / "client.ini").find("serverip=192.168.1.10"), std::string::npos);
  EXPECT_EQ(read_file(server / "edb/sg.edb"), "the café's records");
  EXPECT_EQ(read_file(server / "sound/定时播音/本店公告.wav"), "the café's own");
  EXPECT_EQ(read_file(server / "sound/定时播音/打烊提醒.wav"), "the café's recording");
}

TEST_F(Packages, ServerAndClientRunFromTheUnpackedFolders) {
  install("hall-server");
  install("hall-client");
  const int port = port_outside_ephemeral_range();
  ASSERT_NE(port, 0);
  set_ini(root() / kServerFolder / "config.ini", "port", std::to_string(port));
  set_ini(root() / kClientFolder / "client.ini", "serverip", "127.0.0.1");
  set_ini(root() / kClientFolder / "client.ini", "serverport", std::to_string(port));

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
