#pragma once

struct SDL_mutex;

namespace threads
{

// A thin wrapper over an SDL mutex. There is no scoped lock: callers pair LockMutex and
// UnlockMutex themselves and unlock on their exception path.
class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void LockMutex();
    void UnlockMutex();

private:
    SDL_mutex* m_mutex;
};

} // namespace threads
