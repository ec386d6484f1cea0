#pragma once

#include <cstdint>

struct SDL_semaphore;

namespace threads
{

// A thin wrapper over an SDL semaphore.
class Semaphore
{
public:
    explicit Semaphore(std::uint32_t initialCount);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Blocks until the count is above 0, then decrements it.
    void waitAndLock();
    // Increments the count, waking one waiter.
    void unlock();

private:
    SDL_semaphore* m_semaphore;
};

} // namespace threads
