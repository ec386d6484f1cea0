#pragma once

namespace core
{

// SIGTERM and SIGINT end the program through the normal exit: the handler only notes the
// signal, and the main loop's exit checks end the loop, whatever the user's trap says, since
// the system sends them at logout and shutdown. Installed after SDL's own handlers, which
// would turn them into a quit request that the trap could veto; forgets earlier signals.
void InstallExitSignalHandlers();
bool ExitSignalReceived();

} // namespace core
