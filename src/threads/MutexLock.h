#pragma once

#include "threads/Mutex.h"

namespace threads
{

// Holds the mutex for its lifetime, also when the holder throws.
class MutexLock
{
public:
    explicit MutexLock(Mutex& mutex) : m_mutex(mutex) { m_mutex.LockMutex(); }
    ~MutexLock() { m_mutex.UnlockMutex(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& m_mutex;
};

} // namespace threads
