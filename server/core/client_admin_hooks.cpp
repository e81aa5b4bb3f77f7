// Client-PC administration is not built yet: no dedication targets and an
// empty blacklist.
#include "server/core/client_admin.h"

namespace hall {

void load_client_pc_list(HallServer&) {}
void load_blacklist(HallServer&) {}

}  // namespace hall
