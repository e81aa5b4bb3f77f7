/*
 * Locates client.ini beside the program, reads single [config] keys from it, and maps skin names
 * to skin files.
 */
#include "clients/common/client_config.h"

#include "platform/files/files.h"
#include "platform/ini/ini.h"

namespace hall::client {

Text client_ini_path() { return program_dir() + "\\client.ini"_gbk; }

Text read_client_setting(const char* key) {
  return ini_read(client_ini_path(), "config"_gbk, Text::from_gbk(key));
}

Text client_skin_file(const Text& skin_name) {
  // Only exact matches count, so "SKOH" or " skoh" falls through to the skoh file.
  for (const char* name : {"skoh", "skinh", "elegance", "ouframe"}) {
    if (skin_name == Text::from_gbk(name)) return "\\skin\\"_gbk + skin_name + ".she"_gbk;
  }
  return "\\skin\\skoh.she"_gbk;
}

}  // namespace hall::client
