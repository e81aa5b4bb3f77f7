#pragma once
// The open-file limit the servers' connections need.
#include <cstddef>

namespace hall {

// Raises this process's open-file limit so that every listening port can
// hold its cap of connections (and the program its own files) at once: each
// server that listens adds its cap. A server without a cap (0) raises it to
// the most the system allows.
void raise_open_file_limit(size_t connections);

}  // namespace hall
