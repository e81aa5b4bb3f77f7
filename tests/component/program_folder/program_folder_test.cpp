/*
 * Assembles a program folder, either through the test helper `make_program_folder` or directly
 * with `assemble_program_folder`, from a source tree of assets and an optional build tree, and
 * checks what results. The checks cover the copied setting files, the 0600 permission bits, the
 * empty data files and the record files opened with the folder's password. A second assembly over
 * an existing folder must keep the café's own data and settings, while shipped assets that were
 * changed or removed are restored from the source. Executables are taken only from their expected
 * build outputs. Separate tests read the shipped config.ini and client.ini directly, and run the
 * command-line build tool.
 */
#include "tools/program_folder/program_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/db/record_file.h"
#include "tests/support/program_folder.h"
#include "tests/support/temp_dir.h"
#include "tools/program_folder/record_schemas.h"
#include "tools/program_folder/template_setting.h"

namespace hall {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Returns only the permission bits; a failed `stat` gives 0, so a missing file fails the mode
// check instead of throwing.
unsigned mode_of(const fs::path& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Builds a path from the literal's bytes as written; used for folder names and non-ASCII file
// names.
fs::path utf8(const char* s) { return fs::path(s); }

TEST(ProgramFolder, AssemblesEverythingTheProgramsExpect) {
  TempDir dir;
  const fs::path hall = dir.path() / "hall";
  testing::make_program_folder(hall);

  const fs::path src = testing::source_root() / "assets";
  EXPECT_EQ(read_file(hall / "config.ini"), read_file(src / "config.ini"));
  // config.ini gets 0600; client.ini is only compared by content.
  EXPECT_EQ(mode_of(hall / "config.ini"), 0600u);
  EXPECT_EQ(read_file(hall / "client.ini"), read_file(src / "client.ini"));

  for (const auto& folder : program_subfolders()) {
    EXPECT_TRUE(fs::is_directory(hall / utf8(folder.c_str()))) << folder;
  }
  // Both data files must exist and be empty in a fresh folder.
  for (const char* name : {"edb.dat", "data.dat"}) {
    EXPECT_TRUE(fs::is_regular_file(hall / "edb" / name)) << name;
    EXPECT_EQ(fs::file_size(hall / "edb" / name), 0u) << name;
  }

  const Text pass = testing::shipped_db_password();
  // Each of the seven record files must open with the shipped password, have its schema's fields
  // and hold no records.
  ASSERT_EQ(record_schemas().size(), 7u);
  for (const auto& schema : record_schemas()) {
    fs::path path = hall / "edb" / schema.file;
    EXPECT_EQ(mode_of(path), 0600u) << schema.file;
    RecordFile f = db_open(path.string(), pass);
    ASSERT_TRUE(f.is_open()) << schema.file;
    EXPECT_EQ(f.fields(), schema.fields) << schema.file;
    EXPECT_EQ(db_record_count(f), 0) << schema.file;
  }

  // Every shipped asset is there, byte for byte.
  for (const char* folder : {"skin", "sound", "icons", "images"}) {
    // Asset folders absent from the source are skipped; every regular file found under the others
    // must have an identical copy at the same relative path.
    if (!fs::is_directory(src / folder)) continue;
    for (const auto& e : fs::recursive_directory_iterator(src / folder)) {
      if (!e.is_regular_file()) continue;
      fs::path copy = hall / folder / fs::relative(e.path(), src / folder);
      EXPECT_EQ(read_file(copy), read_file(e.path())) << copy;
    }
  }
}

TEST(ProgramFolder, ShippedSettingsHaveEveryKeyAndWorkingValues) {
  const fs::path ini = testing::source_root() / "assets" / "config.ini";
  const std::vector<std::tuple<const char*, const char*, const char*>> expected = {
      {"shengyin", "dt", "50"},   {"shengyin", "hj", "50"},  {"config", "skin", "skoh"},
      {"config", "plan", "1"},    {"config", "up", "0"},     {"config", "up1", "0"},
      {"config", "port", "8899"}, {"config", "free", "0"},   {"config", "freel", "0"},
      {"config", "spaced", "0"},  {"config", "freej", "60"}, {"yincang", "sc", "0"},
      {"yincang", "sq", "0"},     {"yincang", "hw", "0"},    {"yincang", "hf", "0"},
  };
  for (const auto& [section, key, value] : expected) {
    EXPECT_EQ(read_ini_value(ini, section, key), std::optional<std::string>(value))
        << section << " " << key;
  }
  // Keys "1" to "23" and "00" carry "0", while "0" and "24" are absent, so "00" is the only key
  // for the midnight hour.
  for (int h = 1; h <= 23; ++h) {
    EXPECT_EQ(read_ini_value(ini, "time", std::to_string(h)), std::optional<std::string>("0"));
  }
  EXPECT_EQ(read_ini_value(ini, "time", "00"), std::optional<std::string>("0"));
  EXPECT_EQ(read_ini_value(ini, "time", "0"), std::nullopt);
  EXPECT_EQ(read_ini_value(ini, "time", "24"), std::nullopt);
  EXPECT_EQ(Text::from_gbk(read_ini_value(ini, "bt", "bt").value_or("")), "网吧大厅语音系统"_gbk);

  std::string pass = testing::shipped_db_password().gbk();
  // The shipped password must be six lowercase ASCII letters.
  ASSERT_EQ(pass.size(), 6u);
  for (char c : pass) EXPECT_TRUE(c >= 'a' && c <= 'z') << pass;

  const fs::path client = testing::source_root() / "assets" / "client.ini";
  EXPECT_EQ(read_ini_value(client, "config", "serverip"), std::optional<std::string>("127.0.0.1"));
  // The client's `serverport` must equal the server's `port`, so the two shipped files work
  // together unchanged.
  EXPECT_EQ(read_ini_value(client, "config", "serverport"), read_ini_value(ini, "config", "port"));
  EXPECT_EQ(read_ini_value(client, "config", "skin"), std::optional<std::string>("skoh"));
}

TEST(ProgramFolder, ReassemblingKeepsTheCafesData) {
  TempDir dir;
  const fs::path hall = dir.path() / "hall";
  testing::make_program_folder(hall);
  const Text pass = testing::shipped_db_password();
  {
    RecordFile sp = db_open((hall / "edb" / "sp.edb").string(), pass);
    ASSERT_TRUE(db_append(sp, {"可乐"_gbk, "饮料"_gbk, "3"_gbk, "瓶"_gbk, "cola.jpg"_gbk}));
  }
  write_file(hall / "config.ini", "[config]\ndbpass=hallvs\nport=9000\n");
  write_file(hall / "client.ini", "[config]\nserverip=10.0.0.1\n");
  write_file(hall / "edb" / "edb.dat", "\xA1\xCC/songs/a.mp3");
  write_file(hall / utf8("sound/定时播音/本店提示.wav"), "RIFF mine");

  // Reassembling over the edited folder must leave the record, both setting files, edb.dat and the
  // café's own sound file exactly as written.
  testing::make_program_folder(hall);

  RecordFile sp = db_open((hall / "edb" / "sp.edb").string(), pass);
  EXPECT_EQ(db_record_count(sp), 1);
  EXPECT_EQ(db_read_field(sp, "名称"_gbk), "可乐"_gbk);
  EXPECT_EQ(read_file(hall / "config.ini"), "[config]\ndbpass=hallvs\nport=9000\n");
  EXPECT_EQ(read_file(hall / "client.ini"), "[config]\nserverip=10.0.0.1\n");
  EXPECT_EQ(read_file(hall / "edb" / "edb.dat"), "\xA1\xCC/songs/a.mp3");
  EXPECT_EQ(read_file(hall / utf8("sound/定时播音/本店提示.wav")), "RIFF mine");
}

TEST(ProgramFolder, ShippedAssetsAreCopiedAndRefreshed) {
  TempDir dir;
  const fs::path src = dir.path() / "src";
  const fs::path hall = dir.path() / "hall";
  fs::create_directories(src / "assets");
  fs::copy_file(testing::source_root() / "assets" / "config.ini", src / "assets" / "config.ini");
  fs::copy_file(testing::source_root() / "assets" / "client.ini", src / "assets" / "client.ini");
  write_file(src / "assets" / "skin" / "skoh.she", "QWidget {}");
  write_file(src / "assets" / utf8("sound/真人语音/区.wav"), "RIFF qu");
  write_file(src / "assets" / "icons" / "hallserver.png", "PNG");
  write_file(src / "assets" / "demo" / "pic" / "cola.jpg", "demo only");

  // The source's demo folder is not copied, and its picture appears neither under demo nor under
  // pic.
  ASSERT_TRUE(assemble_program_folder(src, "", hall).ok());
  EXPECT_EQ(read_file(hall / "skin" / "skoh.she"), "QWidget {}");
  EXPECT_EQ(read_file(hall / utf8("sound/真人语音/区.wav")), "RIFF qu");
  EXPECT_EQ(read_file(hall / "icons" / "hallserver.png"), "PNG");
  EXPECT_FALSE(fs::exists(hall / "demo"));
  EXPECT_FALSE(fs::exists(hall / "pic" / "cola.jpg"));

  write_file(hall / "skin" / "skoh.she", "edited");
  fs::remove(hall / "icons" / "hallserver.png");
  write_file(hall / "skin" / "mine.she", "a cafe's own skin");
  write_file(src / "assets" / utf8("sound/真人语音/区.wav"), "RIFF qu v2");
  // The second assembly restores the edited skoh.she and the removed icon, keeps the café's own
  // skin, and picks up the changed sound file.
  ASSERT_TRUE(assemble_program_folder(src, "", hall).ok());
  EXPECT_EQ(read_file(hall / "skin" / "skoh.she"), "QWidget {}");
  EXPECT_EQ(read_file(hall / "icons" / "hallserver.png"), "PNG");
  EXPECT_EQ(read_file(hall / "skin" / "mine.she"), "a cafe's own skin");
  EXPECT_EQ(read_file(hall / utf8("sound/真人语音/区.wav")), "RIFF qu v2");
}

TEST(ProgramFolder, MissingRecordFileIsMadeWithTheFoldersOwnPassword) {
  TempDir dir;
  const fs::path hall = dir.path() / "hall";
  testing::make_program_folder(hall);
  fs::remove(hall / "edb" / "Music.edb");
  // Upper-case section, mixed-case key, spaces around '=' and CRLF line ends: the password is
  // still found, because the remade Music.edb opens with "abcdef" and gets mode 0600.
  write_file(hall / "config.ini", "[CONFIG]\r\nDbPass = abcdef\r\n");
  testing::make_program_folder(hall);
  EXPECT_TRUE(db_open((hall / "edb" / "Music.edb").string(), Text::from_gbk("abcdef")).is_open());
  EXPECT_EQ(mode_of(hall / "edb" / "Music.edb"), 0600u);
}

TEST(ProgramFolder, NoPasswordMeansNoRecordFiles) {
  TempDir dir;
  write_file(dir.path() / "src" / "assets" / "config.ini", "[config]\nport=8899\n");
  write_file(dir.path() / "src" / "assets" / "client.ini", "[config]\n");
  // Without a dbpass setting the report is not ok, and no record file is made.
  AssemblyReport report = assemble_program_folder(dir.path() / "src", "", dir.path() / "hall");
  EXPECT_FALSE(report.ok());
  for (const auto& schema : record_schemas()) {
    EXPECT_FALSE(fs::exists(dir.path() / "hall" / "edb" / schema.file)) << schema.file;
  }

  // A source root that does not exist also gives a failed report.
  AssemblyReport no_templates =
      assemble_program_folder(dir.path() / "nowhere", "", dir.path() / "hall2");
  EXPECT_FALSE(no_templates.ok());
}

TEST(ProgramFolder, CopiesOnlyBuiltProgramsAndReplacesChangedOnes) {
  TempDir dir;
  const fs::path build = dir.path() / "build";
  const fs::path hall = build / "hall";
  auto make_exe = [](const fs::path& p, const std::string& body, bool exec) {
    write_file(p, body);
    fs::permissions(p, exec ? fs::perms(0755) : fs::perms(0644));
  };
  // Only server/hallserver and clients/callbell/callbell end up in the folder. The songdesk file
  // under CMakeFiles, the non-executable shopmenu and the copy under tests are left out, and the
  // copied callbell's content shows that the one under clients was taken.
  make_exe(build / "server" / "hallserver", "#!/bin/sh\necho v1\n", true);
  make_exe(build / "clients" / "CMakeFiles" / "songdesk", "object dir", true);
  make_exe(build / "clients" / "shopmenu" / "shopmenu", "not executable", false);
  make_exe(build / "clients" / "callbell" / "callbell", "callbell", true);
  make_exe(build / "tests" / "deep" / "callbell" / "callbell", "a test copy", true);

  AssemblyReport report = assemble_program_folder(testing::source_root(), build, hall);
  ASSERT_TRUE(report.ok()) << report.errors.front();
  EXPECT_EQ(read_file(hall / "hallserver"), "#!/bin/sh\necho v1\n");
  EXPECT_EQ(mode_of(hall / "hallserver"), 0755u);
  EXPECT_EQ(read_file(hall / "callbell"), "callbell");
  EXPECT_FALSE(fs::exists(hall / "songdesk"));
  EXPECT_FALSE(fs::exists(hall / "shopmenu"));
  EXPECT_FALSE(fs::exists(hall / "clientsetup"));

  // A changed build output replaces the earlier copy, and the temporary ".assembling" file is gone
  // afterwards.
  make_exe(build / "server" / "hallserver", "#!/bin/sh\necho v2\n", true);
  ASSERT_TRUE(assemble_program_folder(testing::source_root(), build, hall).ok());
  EXPECT_EQ(read_file(hall / "hallserver"), "#!/bin/sh\necho v2\n");
  EXPECT_FALSE(fs::exists(hall / "hallserver.assembling"));
}

TEST(ProgramFolder, TheBuildToolAssemblesAndRejectsBadArguments) {
  const fs::path tool = testing::build_root() / "tools" / "assemble_program_folder";
  ASSERT_TRUE(fs::exists(tool));
  TempDir dir;
  const fs::path hall = dir.path() / "hall";
  // Each path is wrapped in single quotes for the shell. The build directory passed is the empty
  // temp dir, so the tool assembles without executables.
  std::string cmd = "'" + tool.string() + "' '" + testing::source_root().string() + "' '" +
                    dir.path().string() + "' '" + hall.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_TRUE(
      db_open((hall / "edb" / "xs.edb").string(), testing::shipped_db_password()).is_open());
  // Run with no arguments, the tool must exit non-zero; its stderr is discarded.
  EXPECT_NE(std::system(("'" + tool.string() + "' 2>/dev/null").c_str()), 0);
}

}  // namespace
}  // namespace hall
