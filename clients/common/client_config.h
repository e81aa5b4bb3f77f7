#pragma once
// ClientConfig: client.ini in the program folder, section "config". The
// clients only read it (clientsetup writes it); nothing supplies a default,
// so a missing file, section or key reads as the empty text.
#include "platform/text/text.h"

namespace hall::client {

struct ClientConfig {
  Text server_address;   // serverip: host name or address of hallserver
  int service_port = 0;  // serverport through to_int (songdesk, callbell)
  Text skin_name;        // skin: "skoh", "skinh", "elegance" or "ouframe"
};

// program_dir + "\client.ini".
Text client_ini_path();
// One key of [config], read now.
Text read_client_setting(const char* key);

// The skin file of a skin name, relative to the program folder: one of the
// four names exactly (case and blanks count), anything else gives skoh.
Text client_skin_file(const Text& skin_name);

}  // namespace hall::client
