/*
 * Captures the processor mask during static initialisation and gives it to threads later,
 * lastingly through UseProcessCPUs or for a ProcessCPUsScope's lifetime.
 */
#include "threads/Affinity.h"

#include <pthread.h>

namespace threads
{

namespace
{
struct CPUMask
{
    cpu_set_t set;
    bool known;
};

CPUMask ReadCallerMask()
{
    CPUMask mask;
    CPU_ZERO(&mask.set);
    mask.known = ::pthread_getaffinity_np(::pthread_self(), sizeof mask.set, &mask.set) == 0;
    return mask;
}

// Static initialisation runs on the main thread before anything can bind it.
const CPUMask s_processCPUs = ReadCallerMask();

bool SetCallerMask(const cpu_set_t& set)
{
    return ::pthread_setaffinity_np(::pthread_self(), sizeof set, &set) == 0;
}
} // namespace

bool UseProcessCPUs()
{
    return s_processCPUs.known && SetCallerMask(s_processCPUs.set);
}

ProcessCPUsScope::ProcessCPUsScope() : m_restore(false)
{
    // Read before the change: if this fails, the thread keeps its mask, since nothing could
    // restore it.
    const CPUMask saved = ReadCallerMask();
    if (!saved.known)
        return;
    m_saved = saved.set;
    m_restore = UseProcessCPUs();
}

// Must run on the constructing thread, because the mask goes to whichever thread calls.
ProcessCPUsScope::~ProcessCPUsScope()
{
    if (!m_restore)
        return;
    SetCallerMask(m_saved);
}

} // namespace threads
