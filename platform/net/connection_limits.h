#pragma once
// Limits that keep a few peers from taking a channel from everyone.
#include <cstddef>

namespace hall {

// Connections one server keeps open at once unless told otherwise; beyond
// it a newcomer is closed.
constexpr size_t kMaxConnections = 1000;
// Connections one client address keeps open on one server unless told
// otherwise.
constexpr size_t kMaxConnectionsPerAddress = 16;
// Connections queued by the kernel before they are accepted: many clients
// starting together must not have their connects dropped.
constexpr int kListenBacklog = 4096;

// Raises this process's open-file limit so that every listening port can
// hold its cap of connections (and the program its own files) at once: each
// server that listens adds its cap.
void raise_open_file_limit(size_t connections);

}  // namespace hall
