#pragma once

#include "util/String.h"

namespace os
{

// The directory the program's data lives in, ending in a separator, from the program path
// (the first command-line argument); empty when it cannot be found.
util::String GetInstallDir(const util::String& programPath);

} // namespace os
