#pragma once
// Internal to platform/db: keyed connections kept open between uses.
// Deriving the key of a keyed open costs tens of milliseconds, so a record
// file closed by one user is kept open for the next one that opens the same
// file with the same password. A kept connection holds no transaction, so
// its next read sees every change committed since, by any connection or
// process, as a fresh open would.
#include <string>
#include <string_view>

struct sqlite3;

namespace hall::db_detail {

// A kept connection to `path` keyed with `password`, or a fresh keyed open
// (nullptr when the file cannot be opened). A kept one is handed out only
// while the path still names the very file it was opened on and that file
// is still readable and writable to this process.
sqlite3* take_connection(const std::string& path, std::string_view password);

// Keeps `db` for the next take_connection of the same path and password.
// A connection inside a transaction, or beyond the few kept per file, is
// closed instead.
void give_back_connection(sqlite3* db, const std::string& path, std::string_view password);

// Opens `path` keyed with `password` on a thread of its own and keeps the
// connection, so that the first take_connection of it derives no key (one
// made meanwhile waits for this one). Returns at once. A file that does not
// open with the password is not kept.
void derive_key_ahead(const std::string& path, const std::string& password);
// Returns once no derivation ahead is running, or after `max_ms`.
void settle_keys_ahead(int max_ms);

// Closes a connection from take_connection that is not to be kept.
void drop_connection(sqlite3* db);

}  // namespace hall::db_detail
