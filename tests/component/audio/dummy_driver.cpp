// Run by hand too, this program plays on SDL's dummy driver unless told
// otherwise (ctest sets it as well): tests need no sound card.
#include <stdlib.h>

namespace {
const bool kDummyDriver = setenv("SDL_AUDIODRIVER", "dummy", 0) == 0;
}
