// The song library and catalogue are not built yet: the library list and
// the catalogue stay empty.
#include "server/songs/song_service.h"

namespace hall {

void scan_song_library(HallServer&) {}
void build_song_catalogue(HallServer&) {}

}  // namespace hall
