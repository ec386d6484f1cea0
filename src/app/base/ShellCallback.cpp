/*
 * Binds a shell method into a callback; the shell is made here if it does not exist yet.
 */
#include "app/base/ShellCallback.h"

#include "app/base/Shell.h"
#include "gui/Component.h"

namespace app
{

util::CallbackPtr MakeShellCallback(void (Shell::*method)())
{
    Shell& shell = GetShell();
    return util::CallbackPtr(
        new util::Callback([method, &shell] { (shell.*method)(); }, &shell.GetGUIComponent()));
}

} // namespace app
