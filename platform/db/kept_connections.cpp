#include "platform/db/kept_connections.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/db/sqlcipher.h"

namespace hall::db_detail {
namespace {

// A few per file cover a reader and a writer open at once; the total keeps
// the open descriptors bounded.
constexpr size_t kKeptPerFile = 2;
constexpr size_t kKeptInAll = 32;

// What tells one file from another at the same path: a file put in place
// of the old one, even by writing over it, has another salt (the first
// bytes of an encrypted file, random for every file created).
struct Identity {
  dev_t dev{};
  ino_t ino{};
  std::array<char, 16> salt{};
  bool operator==(const Identity& o) const { return dev == o.dev && ino == o.ino && salt == o.salt; }
};

struct Kept {
  sqlite3* db;
  std::string path;
  std::string password;
  Identity id;
};

// Never destroyed: a key derived ahead on a thread of its own may still be
// finishing when the process exits.
std::mutex& kept_mutex = *new std::mutex;
std::condition_variable& derived = *new std::condition_variable;
std::vector<Kept>& kept = *new std::vector<Kept>;  // oldest first
// Connections handed out, with the file they were opened on.
std::vector<std::pair<sqlite3*, Identity>>& lent = *new std::vector<std::pair<sqlite3*, Identity>>;
// Paths whose key is being derived ahead, with how many derivations.
std::map<std::string, int>& deriving = *new std::map<std::string, int>;

// Takes `db` off the lent list; false when it was not lent out by us.
bool take_off_lent(sqlite3* db, Identity& id) {
  for (auto it = lent.begin(); it != lent.end(); ++it) {
    if (it->first != db) continue;
    id = it->second;
    lent.erase(it);
    return true;
  }
  return false;
}

// The file `path` names now, if it can be used for reading and writing.
bool identify(const std::string& path, Identity& id) {
  if (::access(path.c_str(), R_OK | W_OK) != 0) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            ::pread(fd, id.salt.data(), id.salt.size(), 0) == ssize_t(id.salt.size());
  ::close(fd);
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  return ok;
}

}  // namespace

sqlite3* take_connection(const std::string& path, std::string_view password) {
  {
    // A key being derived ahead is waited for rather than derived twice.
    std::unique_lock<std::mutex> lock(kept_mutex);
    derived.wait(lock, [&] { return deriving.count(path) == 0; });
  }
  Identity id;
  bool usable = identify(path, id);
  std::vector<sqlite3*> stale;
  sqlite3* found = nullptr;
  {
    std::lock_guard<std::mutex> lock(kept_mutex);
    for (auto it = kept.begin(); it != kept.end();) {
      if (it->path != path) {
        ++it;
        continue;
      }
      // A file replaced, removed or made unusable since: its connections go.
      if (!usable || !(it->id == id)) {
        stale.push_back(it->db);
        it = kept.erase(it);
        continue;
      }
      if (found == nullptr && it->password == password) {
        found = it->db;
        it = kept.erase(it);
        continue;
      }
      ++it;
    }
  }
  for (sqlite3* db : stale) sqlite3_close(db);
  if (found == nullptr) found = open_keyed(path, password);
  if (found != nullptr && usable) {
    std::lock_guard<std::mutex> lock(kept_mutex);
    lent.emplace_back(found, id);
  }
  return found;
}

void give_back_connection(sqlite3* db, const std::string& path, std::string_view password) {
  if (db == nullptr) return;
  Identity opened_on;
  bool was_lent;
  {
    std::lock_guard<std::mutex> lock(kept_mutex);
    was_lent = take_off_lent(db, opened_on);
  }
  Identity id;
  // Statements still open, a transaction left running or a file that is no
  // longer the one it was opened on: not reusable.
  if (!was_lent || sqlite3_next_stmt(db, nullptr) != nullptr || sqlite3_get_autocommit(db) == 0 ||
      !identify(path, id) || !(id == opened_on)) {
    sqlite3_close(db);
    return;
  }
  std::vector<sqlite3*> closing;
  {
    std::lock_guard<std::mutex> lock(kept_mutex);
    size_t same = 0;
    for (const Kept& k : kept) same += k.path == path ? 1 : 0;
    if (same >= kKeptPerFile) {
      closing.push_back(db);
    } else {
      kept.push_back({db, path, std::string(password), id});
      if (kept.size() > kKeptInAll) {
        closing.push_back(kept.front().db);
        kept.erase(kept.begin());
      }
    }
  }
  for (sqlite3* c : closing) sqlite3_close(c);
}

void derive_key_ahead(const std::string& path, const std::string& password) {
  {
    std::lock_guard<std::mutex> lock(kept_mutex);
    ++deriving[path];
  }
  std::thread([path, password] {
    Identity id;
    sqlite3* db = identify(path, id) ? open_keyed(path, password) : nullptr;
    // The first read derives the key; a wrong one fails here (SQLITE_NOTADB).
    if (db != nullptr && !exec(db, "SELECT count(*) FROM sqlite_master")) {
      sqlite3_close(db);
      db = nullptr;
    }
    Identity now;
    if (db != nullptr && (!identify(path, now) || !(now == id))) {
      sqlite3_close(db);
      db = nullptr;
    }
    std::lock_guard<std::mutex> lock(kept_mutex);
    if (db != nullptr) {
      size_t same = 0;
      for (const Kept& k : kept) same += k.path == path ? 1 : 0;
      if (same < kKeptPerFile && kept.size() < kKeptInAll) {
        kept.push_back({db, path, password, id});
      } else {
        sqlite3_close(db);
      }
    }
    if (--deriving[path] == 0) deriving.erase(path);
    derived.notify_all();
  }).detach();
}

void settle_keys_ahead(int max_ms) {
  std::unique_lock<std::mutex> lock(kept_mutex);
  derived.wait_for(lock, std::chrono::milliseconds(max_ms), [] { return deriving.empty(); });
}

void drop_connection(sqlite3* db) {
  if (db == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(kept_mutex);
    Identity ignored;
    take_off_lent(db, ignored);
  }
  sqlite3_close(db);
}

}  // namespace hall::db_detail
