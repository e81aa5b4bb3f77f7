#pragma once
// Files and folders. Paths are system text (GBK) and may be written the
// Windows way ("\sound\真人语音\k.wav"): `\` maps to `/`, and a name that
// is missing exactly is found when one name in its folder differs only in
// ASCII case.
//
// Names on disk. A name that is well-formed UTF-8 is read as UTF-8; any
// other name is read as GB18030, the way unzip leaves the names of a
// Windows archive (GBK bytes), so such a file is listed, opened, renamed and
// deleted like any other. Names this layer writes (new files, the new name
// of a rename) are always UTF-8: a GBK-named file that is renamed gets a
// UTF-8 name. A GBK name whose bytes happen to be well-formed UTF-8 (a
// single 小, D0 A1, reads as the Cyrillic С) is read as UTF-8.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/text.h"

namespace hall {

// The folder of the running executable, without trailing separator.
Text program_dir();
// Tests point the program folder elsewhere (empty text = the real one).
void set_program_dir(const Text& dir);
// The temporary-files folder, without trailing separator.
Text special_folder_temp();

// The path on disk for a system path, with the lookup of each existing
// component (exact, then its GBK spelling, then any case). Missing
// components are kept as written, in UTF-8.
std::string native_path(const Text& path);
// The path on disk of `name` (a bare name) inside a folder already on
// disk, looked up as native_path looks up a name: a scan of many files
// resolves their folder once.
std::string native_path_in(const std::string& native_folder, const Text& name);
// The same, but the last name is kept as written (in UTF-8) even when a
// file of another spelling or letter case exists.
std::string native_path_as_written(const Text& path);
// A path as a person reads it: "/" between folders in place of the
// system's "\" (a 5C byte inside a GBK character stays).
Text shown_path(const Text& path);
// A system text for a path or name found on disk (read name by name).
Text text_from_native(const std::string& native);
// A name on disk in UTF-8: itself when it is UTF-8, its GB18030 reading
// otherwise.
std::string disk_name_utf8(const std::string& name);

// True for a name that can only name an entry inside the folder it is
// joined to: not empty, not "." or "..", and no "\", "/", ":" or control
// byte (below 0x20, 0x7F) as a character of its own. The name is read
// character by character (gbk_char_size), so the trail byte 5C of 誠 is part
// of a character, not a separator. Every name that comes from a client is
// judged with it before a path is built from it.
bool is_bare_name(const Text& name);

bool file_exists(const Text& path);
bool folder_exists(const Text& path);
bool make_folder(const Text& path);  // with missing parents
int64_t file_size(const Text& path);  // -1 when missing
bool file_delete(const Text& path);
bool file_rename(const Text& from, const Text& to);  // false when `to` exists
bool file_move(const Text& from, const Text& to);    // also across folders
// Moves the named files of `from_folder` into `to_folder`, each under its
// name, as file_move would one after another: never onto a file the name
// finds there (in any ASCII case, or spelled in GBK). `to_folder` is read
// once for all of them, so a thousand files into a folder of twenty
// thousand cost a thousand renames, not a look through the folder each.
// True for each file moved, in the order of `names`.
std::vector<bool> file_move_all(const Text& from_folder, const std::vector<Text>& names, const Text& to_folder);
bool file_copy(const Text& from, const Text& to);
// Whole-file operations; read gives ok=false for a missing file.
Bytes file_read_all(const Text& path, bool* ok = nullptr);
// The same read, telling a missing file from one that is there but cannot
// be read (no permission, a link loop, a read error): a writer that
// rewrites a file from its old content must stop on the latter.
enum class FileRead { read, missing, failed };
FileRead file_read(const Text& path, Bytes* content);
// The same for a path already on disk (as native_path gives it).
FileRead file_read_native(const std::string& native, Bytes* content);
// The last `count` bytes of the file at a path on disk (all of a shorter
// file); false when it cannot be read.
bool file_read_tail_native(const std::string& native, size_t count, Bytes* tail);
// Creates or replaces atomically: a temp file in the same folder renamed over.
// A link is kept: the file it points at is replaced, in that file's folder.
bool file_write_all(const Text& path, const Bytes& data);
// Removes the temp files that file_write_all leaves when the process dies
// mid-write, for the files of `folder` whose names match `pattern` (`*`,
// `?`, any case); returns how many. Only while no write to them can run.
// A temp file's name holds a character is_bare_name refuses, so a file
// stored under a bare name is never one.
int remove_write_leftovers(const Text& folder, const Text& pattern);
// Whether file_write_all can store a file of this bare name: its name on
// disk, with the temp file's marks around it, fits the file system's limit.
bool file_name_storable(const Text& bare_name);

// Open files, numbered from 1; 0 = could not open.
enum class OpenMode { read, write, read_write };
int file_open(const Text& path, OpenMode mode = OpenMode::read);
void file_close(int handle);
void file_close_all();
bool file_seek(int handle, int64_t pos);  // from the start
int64_t file_length(int handle);
Bytes file_read_bytes(int handle, int64_t count);
// Reads `count` bytes as text (count < 0: up to the end).
Text file_read_text(int handle, int64_t count = -1);
bool file_write_text(int handle, const Text& t);  // no line terminator

// Wildcard search in one folder (`*`, `?`, any case): the first bare file
// name, then the next on each call with an empty pattern (or
// file_find_next); the empty text when none is left. Folders are not
// returned; names come in sorted order.
Text file_find(const Text& pattern);
Text file_find_next();
void file_find_end();

}  // namespace hall
