#pragma once
#include "platform/ui/window_spec.h"

namespace hall::clientsetup {

// ClientSetupWindow: server address, service port, skin, and the button
// that writes them.
ui::WindowSpec client_setup_window_spec();

}  // namespace hall::clientsetup
