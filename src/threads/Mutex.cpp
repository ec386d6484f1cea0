/*
 * Wraps an SDL mutex and turns a failure to create, lock or unlock it into a BadCoderException
 * carrying SDL's error text.
 */
#include "threads/Mutex.h"

#include "util/Assert.h"

#include <SDL_error.h>
#include <SDL_mutex.h>

namespace threads
{

Mutex::CreateFunction Mutex::s_createMutex = &SDL_CreateMutex;

Mutex::Mutex() : m_mutex(s_createMutex())
{
    // A throwing constructor skips the destructor, so a null handle never reaches
    // SDL_DestroyMutex.
    if (!m_mutex)
        THROW(BadCoderException, "SDL_CreateMutex failed: " + util::String(SDL_GetError()));
}

Mutex::~Mutex()
{
    SDL_DestroyMutex(m_mutex);
}

void Mutex::LockMutex()
{
    if (SDL_mutexP(m_mutex) == -1)
        THROW(BadCoderException, "LockMutex failed: " + util::String(SDL_GetError()));
}

void Mutex::UnlockMutex()
{
    if (SDL_mutexV(m_mutex) == -1)
        THROW(BadCoderException, "UnlockMutex failed: " + util::String(SDL_GetError()));
}

} // namespace threads
