#pragma once
// What the café's system user made in the café's folder is the staff
// group's to write: its folders 2775 (new files keep the group), its files
// group-writable and never set-ID (an earlier copy could have kept a bit).
// Every change is made on a descriptor of what was opened, without
// following a link: a member who swaps a name meanwhile changes nothing
// but the name.
#include <string>
#include <vector>

namespace hall {

// Walks the open folder `folder`; returns what could not be changed
// ("<relative path>: <why>").
std::vector<std::string> give_group_write(int folder);

}  // namespace hall
