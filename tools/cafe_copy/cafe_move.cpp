/*
 * Moves each listed entry by walking its path one part at a time in both places together. At the
 * first part the café's place lacks, that part is renamed across with RENAME_NOREPLACE and the
 * walk stops; where every part already exists, the entry is kept. Descent goes through O_PATH
 * descriptors that refuse links, and each entry adds at most one line to the report.
 */
#include "tools/cafe_copy/cafe_move.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "tools/cafe_copy/safe_open.h"

namespace hall {

namespace {

bool entry_at(int dir, const std::string& name, struct stat* st) {
  return fstatat(dir, name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

// A folder on the way, not followed where it is a link: a descriptor that
// only names it (nothing is opened for reading).
int way_at(int dir, const std::string& name) {
  return openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

void move_one(int from, int to, const std::string& rel, MoveReport& report) {
  const std::vector<std::string> parts = path_parts(rel);
  int src = dup(from), dst = dup(to);
  for (size_t i = 0; i < parts.size() && src >= 0 && dst >= 0; ++i) {
    const std::string& part = parts[i];
    const std::string here = join_parts(parts, i + 1);
    struct stat st {};
    if (!entry_at(src, part, &st)) break;  // nothing of it to move
    // With "sound/定时播音" and no sound folder in the café's place, the whole sound folder moves,
    // with everything else it holds.
    if (!entry_at(dst, part, &st)) {
      if (renameat2(src, part.c_str(), dst, part.c_str(), RENAME_NOREPLACE) == 0) {
        report.moved.push_back(rel);
      } else if (errno == EXDEV) {
        report.across.push_back(rel);
      } else {
        // EEXIST means the café's place gained the part after the check above.
        const bool there = errno == EEXIST;
        report.kept.push_back({rel, there ? here : "", there ? "is there already" : strerror(errno)});
      }
      break;
    }
    if (i + 1 == parts.size()) {
      report.kept.push_back({rel, here, "is there already"});
      break;
    }
    int next_src = way_at(src, part);
    // Saved before the second openat can overwrite errno.
    const int src_errno = errno;
    int next_dst = way_at(dst, part);
    close(src);
    close(dst);
    src = next_src;
    dst = next_dst;
    // Either failure ends the loop by its condition, so only one reason is reported.
    if (src < 0) report.kept.push_back({rel, "", std::string("cannot be opened: ") + strerror(src_errno)});
    else if (dst < 0) report.kept.push_back({rel, here, "is a link or not a folder"});
  }
  if (src >= 0) close(src);
  if (dst >= 0) close(dst);
}

}  // namespace

MoveReport move_cafe_entries(int from, int to, const std::vector<std::string>& entries) {
  MoveReport report;
  for (const std::string& rel : entries) move_one(from, to, rel, report);
  return report;
}

}  // namespace hall
