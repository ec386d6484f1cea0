#pragma once

#include "util/Callback.h"

namespace app
{

class Shell;

// A call of the shell's method, owned by the application GUI: it goes inert when that dies,
// as a callback bound to the GUI itself would.
util::CallbackPtr MakeShellCallback(void (Shell::*method)());

} // namespace app
