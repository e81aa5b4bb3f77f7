#pragma once
// The seven record files of the program folder (edb/) and their fields in
// order. The one place that lists them: the assembly creates them from it
// and tests check against it.
#include <vector>

#include "platform/text/text.h"

namespace hall {

struct RecordSchema {
  const char* file;          // name inside edb/
  std::vector<Text> fields;  // GBK field names, in record order
};

const std::vector<RecordSchema>& record_schemas();

}  // namespace hall
