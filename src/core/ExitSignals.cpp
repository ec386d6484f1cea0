#include "core/ExitSignals.h"

#include <csignal>

namespace core
{

namespace
{

volatile std::sig_atomic_t s_exitSignal = 0;

void NoteExitSignal(int)
{
    s_exitSignal = 1;
}

} // namespace

void InstallExitSignalHandlers()
{
    s_exitSignal = 0;
    struct sigaction action = {};
    action.sa_handler = &NoteExitSignal;
    sigemptyset(&action.sa_mask);
    // A read or sleep that the signal interrupts goes on; the next exit check ends the loop.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool ExitSignalReceived()
{
    return s_exitSignal != 0;
}

} // namespace core
