#pragma once
// skin_attach: our skin engine. A .she file is a Qt style sheet in UTF-8;
// attaching one re-skins every window of the process at once. A missing,
// empty or unreadable file, or one Qt cannot parse, changes nothing and
// reports nothing. The key is accepted and ignored.
#include "platform/text/text.h"

namespace hall::ui {

// `path` is a system path ("...\skin\skoh.she"). True when the skin was
// applied (callers ignore it, as the console does).
bool skin_attach(const Text& path, const Text& key = Text());
// The style sheet in force (UTF-8), for tests.
std::string current_skin_sheet();

}  // namespace hall::ui
