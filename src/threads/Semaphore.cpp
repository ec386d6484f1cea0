/*
 * Wraps SDL's counting semaphore and turns each SDL failure into a logged BadCoderException
 * carrying SDL's error text.
 */
#include "threads/Semaphore.h"

#include "util/Assert.h"

#include <SDL_error.h>
#include <SDL_mutex.h>

namespace threads
{

Semaphore::Semaphore(std::uint32_t initialCount) : m_semaphore(SDL_CreateSemaphore(initialCount))
{
    // Throwing here skips the destructor, so SDL_DestroySemaphore never sees the null handle.
    if (!m_semaphore)
        THROW(BadCoderException, "SDL_CreateSemaphore failed: " + util::String(SDL_GetError()));
}

Semaphore::~Semaphore()
{
    // No thread may still be blocked in waitAndLock().
    SDL_DestroySemaphore(m_semaphore);
}

void Semaphore::waitAndLock()
{
    if (SDL_SemWait(m_semaphore) == -1)
        THROW(BadCoderException, "SDL_SemWait failed: " + util::String(SDL_GetError()));
}

void Semaphore::unlock()
{
    if (SDL_SemPost(m_semaphore) == -1)
        THROW(BadCoderException, "SDL_SemPost failed: " + util::String(SDL_GetError()));
}

} // namespace threads
