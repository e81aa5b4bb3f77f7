#pragma once
#include "platform/text/text.h"

namespace hall {

// This machine's host name.
Text local_host_name();

}  // namespace hall
