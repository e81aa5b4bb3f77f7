#pragma once
// What a client may name an uploaded song, and whose upload it is.
#include "platform/text/text.h"

namespace hall {

// Longest upload name accepted, in GBK bytes.
constexpr size_t kMaxUploadNameBytes = 200;

// True when every character of `name` is GBK: an ASCII byte, or a lead
// byte 81-FE with a trail byte 40-7E or 80-FE. Any other byte (80, FF, a
// lead byte with no trail, a four-byte GB18030 character) would reach the
// disk as '?' or under a name no GBK client sent.
bool is_gbk_name(const Text& name);

// True for a bare file name that can only name a file inside the upload
// folder: GBK (is_gbk_name), at most kMaxUploadNameBytes, storable on disk
// under that name (see
// file_name_storable) and is_bare_name (not empty, not "." or "..", no `\`,
// `/`, `:` or control byte as a character of its own, so a GBK character
// whose second byte is 0x5C ("誠") is a character, not a separator).
bool is_bare_upload_name(const Text& name);

// The upload folder joined with a bare name.
Text upload_path(const Text& upload_folder, const Text& name);

}  // namespace hall
