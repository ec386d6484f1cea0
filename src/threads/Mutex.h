#pragma once

struct SDL_mutex;

namespace threads
{

// A thin wrapper over an SDL mutex. There is no scoped lock: callers pair LockMutex and
// UnlockMutex themselves and unlock on their exception path.
class Mutex
{
public:
    using CreateFunction = SDL_mutex* (*)();

    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void LockMutex();
    void UnlockMutex();

    // How SDL mutexes are made; tests replace it to see a mutex that cannot be created.
    static CreateFunction s_createMutex;

private:
    SDL_mutex* m_mutex;
};

} // namespace threads
