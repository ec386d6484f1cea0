/*
 * Tests the mutex and the semaphore with real SDL threads, and the mutex's failure path with a
 * creation function that fails. The threads get a pointer to a struct on the test's stack, so each
 * test joins its threads before the struct goes.
 */
#include "threads/Mutex.h"
#include "support/LogCapture.h"
#include "threads/Semaphore.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <SDL_error.h>
#include <SDL_thread.h>

namespace
{

struct Counter
{
    threads::Mutex mutex;
    int value = 0;
};

int CountUnderMutex(void* data)
{
    Counter* counter = static_cast<Counter*>(data);
    for (int i = 0; i < 10000; ++i)
    {
        counter->mutex.LockMutex();
        // A plain int: without the lock two threads could read the same value and lose an
        // increment, ending below 20000.
        ++counter->value;
        counter->mutex.UnlockMutex();
    }
    return 0;
}

TEST(Mutex, SerialisesTwoThreads)
{
    Counter counter;
    SDL_Thread* a = SDL_CreateThread(&CountUnderMutex, &counter);
    SDL_Thread* b = SDL_CreateThread(&CountUnderMutex, &counter);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Once both threads are joined, the value can be read without the lock.
    SDL_WaitThread(a, nullptr);
    SDL_WaitThread(b, nullptr);
    EXPECT_EQ(counter.value, 20000);
}

TEST(Mutex, FailedCreationThrowsWithTheSDLError)
{
    // The hook is static and shared by the whole process, so it is put back before the test ends.
    const threads::Mutex::CreateFunction original = threads::Mutex::s_createMutex;
    threads::Mutex::s_createMutex = []() -> SDL_mutex*
    {
        SDL_SetError("out of mutexes");
        return nullptr;
    };
    testsupport::LogCapture log;
    try
    {
        threads::Mutex mutex;
        ADD_FAILURE() << "a mutex was made";
    }
    catch (const BadCoderException& e)
    {
        EXPECT_STREQ("SDL_CreateMutex failed: out of mutexes", e.what());
    }
    threads::Mutex::s_createMutex = original;
    EXPECT_EQ(0u, log.Texts().at(0).find("Exception thrown: SDL_CreateMutex failed: "));
}

struct Relay
{
    threads::Semaphore request{0};
    threads::Semaphore reply{0};
    int answer = 0;
};

int Answer(void* data)
{
    Relay* relay = static_cast<Relay*>(data);
    relay->request.waitAndLock();
    relay->answer = 42;
    relay->reply.unlock();
    return 0;
}

TEST(Semaphore, CountsPostsAndWakesAWaiter)
{
    // An initial count lets that many waits through at once.
    threads::Semaphore two(2);
    two.waitAndLock();
    two.waitAndLock();
    // The count has gone 2, 1, 0; this post makes it 1, which the third wait takes. Without it
    // that wait would block.
    two.unlock();
    two.waitAndLock();

    Relay relay;
    SDL_Thread* thread = SDL_CreateThread(&Answer, &relay);
    ASSERT_NE(thread, nullptr);
    // It does not matter whether the thread waits already: the semaphore keeps the post.
    relay.request.unlock();
    relay.reply.waitAndLock();
    EXPECT_EQ(relay.answer, 42);
    SDL_WaitThread(thread, nullptr);
}

} // namespace
