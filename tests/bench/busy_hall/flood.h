#pragma once
// Connections of attacking PCs that write one request over and over as
// fast as hallserver takes it, reading nothing.
#include <string>
#include <vector>

#include "tests/bench/busy_hall/wire.h"

namespace busy {

struct Flood {
  std::vector<Conn> conns;
  std::vector<size_t> at;
  std::string block;
  size_t opened = 0;

  // PCs `first_pc`.. each with `per_pc` connections to `port`.
  Flood(int first_pc, int pcs, int per_pc, int port, const std::string& request);
  // Writes to each connection what the kernel takes now.
  void top_up();
  size_t still_open();
  void close();
};

}  // namespace busy
