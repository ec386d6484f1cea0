#pragma once

#include <sched.h>

namespace threads
{

// The processors the process was started with, read before main() runs and before the main
// thread is bound to one of them. Threads inherit their creator's mask, so a bound main thread
// would otherwise pin every thread it starts to its own processor.
// Gives the calling thread that mask back; false when the system refuses.
bool UseProcessCPUs();

// Lets the calling thread use every processor of the process for its lifetime and then
// restores the mask it had, so the threads it creates meanwhile (a GL driver's) start unbound.
class ProcessCPUsScope
{
public:
    ProcessCPUsScope();
    ~ProcessCPUsScope();
    ProcessCPUsScope(const ProcessCPUsScope&) = delete;
    ProcessCPUsScope& operator=(const ProcessCPUsScope&) = delete;

private:
    cpu_set_t m_saved;
    bool m_restore;
};

} // namespace threads
