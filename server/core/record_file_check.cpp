#include "server/core/record_file_check.h"

#include <cstdio>

#include "platform/files/files.h"
#include "platform/ui/dialogs.h"
#include "server/core/record_files.h"

namespace hall {

void report_record_files_that_do_not_open() {
  Text named;
  for (const Text& file : record_file_names()) {
    // A missing file is no password problem: every use of it fails alike.
    if (!file_exists(program_dir() + "\\edb\\"_gbk + file)) continue;
    if (open_record_file(file).is_open()) continue;
    named = named + "\n"_gbk + "edb/"_gbk + file;
  }
  if (named.empty()) return;
  Text text = "以下记录文件无法打开,请检查config.ini中[config]的dbpass:"_gbk + named;
  std::fprintf(stderr, "%s\n", text.to_utf8().c_str());
  ui::message_box(text, ui::kWarningBox, "记录文件"_gbk);
}

}  // namespace hall
