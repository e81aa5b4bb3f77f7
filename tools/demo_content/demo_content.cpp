#include "tools/demo_content/demo_content.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/db/record_file.h"
#include "tools/demo_content/demo_products.h"
#include "tools/program_folder/template_setting.h"

namespace hall {

namespace fs = std::filesystem;

namespace {

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Names in `folder`, lower-cased: the programs find files in any ASCII case,
// so "Song.MP3" already stands for "song.mp3".
std::set<std::string> names_any_case(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.insert(lower_ascii(it->path().filename().string()));
  return names;
}

// Copies through a temp file and a rename: an interrupted run leaves no half
// song that a later run would take for a complete one.
bool copy_whole(const fs::path& from, const fs::path& to) {
  fs::path part = to;
  part += ".part";
  std::error_code ec;
  fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(part, to, ec);
  if (ec) fs::remove(part, ec);
  return !ec;
}

// Copies the regular files of `from` whose extension is `ext` (any case; empty
// = every file) into `to`, keeping whatever is there. Returns how many.
int copy_missing(const fs::path& from, const fs::path& to, const std::string& ext,
                 DemoContentReport& report) {
  std::error_code ec;
  if (!fs::is_directory(from, ec)) {
    report.errors.push_back("no demo folder " + from.string());
    return 0;
  }
  fs::create_directories(to, ec);
  std::set<std::string> present = names_any_case(to);
  std::vector<fs::path> sources;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    if (!ext.empty() && lower_ascii(it->path().extension().string()) != ext) continue;
    sources.push_back(it->path());
  }
  std::sort(sources.begin(), sources.end());
  int added = 0;
  for (const auto& src : sources) {
    std::string name = src.filename().string();
    if (present.count(lower_ascii(name))) continue;
    if (copy_whole(src, to / name)) {
      ++added;
    } else {
      report.errors.push_back("cannot copy " + src.string() + " to " + to.string());
    }
  }
  return added;
}

bool read_whole(const fs::path& p, std::string* out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  *out = ss.str();
  return true;
}

// Loads the demo products into sp.edb when it holds no record at all.
int load_products(const fs::path& list_file, const fs::path& folder, DemoContentReport& report) {
  std::string content;
  if (!read_whole(list_file, &content)) {
    report.errors.push_back("cannot read " + list_file.string());
    return 0;
  }
  DemoProductList list = parse_demo_products(content);
  for (const auto& p : list.problems)
    report.warnings.push_back(list_file.string() + ": " + p + " (skipped)");

  const fs::path sp = folder / "edb" / "sp.edb";
  auto password = read_ini_value(folder / "config.ini", "config", "dbpass");
  if (!password || password->empty()) {
    report.errors.push_back("no [config] dbpass in " + (folder / "config.ini").string());
    return 0;
  }
  RecordFile f = db_open(sp.string(), Text::from_gbk(*password));
  if (!f.is_open()) {
    report.errors.push_back("cannot open " + sp.string() + " with [config] dbpass");
    return 0;
  }
  if (db_record_count(f) != 0) return 0;  // a catalogue is there: leave it be
  for (const auto& product : list.products) {
    if (!db_append(f, product)) {
      // Back to empty, so that the next run tries again instead of keeping
      // half a demo catalogue forever.
      db_zap(f);
      report.errors.push_back("cannot write " + sp.string());
      return 0;
    }
  }
  return static_cast<int>(list.products.size());
}

}  // namespace

DemoContentReport add_demo_content(const fs::path& source_root, const fs::path& folder) {
  DemoContentReport report;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    report.errors.push_back("no program folder " + folder.string());
    return report;
  }
  const fs::path demo = source_root / "assets" / "demo";
  report.songs_added = copy_missing(demo / "歌曲", folder / "歌曲", ".mp3", report);
  report.pictures_added = copy_missing(demo / "pic", folder / "pic", "", report);
  report.products_added = load_products(demo / "products.txt", folder, report);
  return report;
}

}  // namespace hall
