#pragma once

#include "threads/Mutex.h"
#include "threads/Semaphore.h"
#include "util/CallbackSet.h"
#include "util/Pointee.h"
#include "util/Singleton.h"

#include <atomic>
#include <cstddef>
#include <vector>

struct SDL_Thread;

namespace threads
{

class ThreadPool;

// A system thread whose body is run(); the owner starts it with Start().
class Thread : public util::Pointee
{
public:
    using CreateFunction = SDL_Thread* (*)(int (*entry)(void*), void* data);

    Thread();
    ~Thread() override;

    virtual void run() = 0;

    // Starts the system thread; false when it could not be created.
    bool Start();
    // True from a successful start until run() has returned.
    bool IsRunning() const { return m_running.load(); }

    static int ThreadEntry(void* data);

    // How system threads are made; tests replace it to see a thread that cannot start.
    static CreateFunction s_createThread;

protected:
    // Waits for the system thread to end and forgets it.
    void Join();

private:
    SDL_Thread* m_thread;
    std::atomic<bool> m_running;
};

// A job handed to a pooled thread, which runs it without taking a reference to it.
class Work : public util::Pointee
{
public:
    virtual void run() = 0;
};

// A long-lived worker that runs at most one work item at a time.
class PooledThread : public Thread
{
public:
    explicit PooledThread(ThreadPool& pool);
    // Ends the run loop and waits for it, so the mutex and semaphore outlive their thread.
    ~PooledThread() override;

    // Hands an item to this idle thread; with deleteWhenDone the thread deletes it after the run.
    void giveWork(Work* work, bool deleteWhenDone);
    // Read without the mutex: a stale true only makes a caller pass this thread over.
    bool hasWork() const { return m_hasWork.load(); }
    // Started, not ended and without work.
    bool IsIdle() const { return IsRunning() && !hasWork(); }

    void run() override;

private:
    void RunWork();

    ThreadPool& m_pool;
    Mutex m_mutex;
    Semaphore m_semaphore;
    std::atomic<bool> m_hasWork;
    Work* m_work;
    bool m_deleteWhenDone;
};

using PooledThreadPtr = util::SharedPtr<PooledThread>;
using PooledThreadList = std::vector<PooledThreadPtr>;

// The pool of worker threads. It has no queue: users pick idle threads among the first
// "numThreads", hand each one item and wait for the items themselves.
class ThreadPool : public util::Pointee, public util::Singleton<ThreadPool>
{
public:
    ThreadPool();
    ~ThreadPool() override;

    // "numThreads": stores a different value and calls the change callbacks; an equal value
    // does nothing.
    int GetNumThreads() const { return m_numThreads; }
    void SetNumThreads(int numThreads);
    void AddNumThreadsCallback(const util::CallbackPtr& callback);

    // Clamps "numThreads" to 0..GetMaxThreads(), with a warning above it, and creates and
    // starts the threads that are missing; the pool never shrinks.
    void StartThreads();
    // Four threads for each hardware thread (one when the machine does not say), and at most
    // 65535.
    static int GetMaxThreads();
    // The machine's hardware threads, 0 when unknown; tests replace it for exact figures.
    using HardwareThreadsFunction = unsigned (*)();
    static HardwareThreadsFunction s_hardwareThreads;

    // Every pooled thread ever created, in creation order.
    const PooledThreadList& GetThreads() const { return m_threads; }
    // The idle threads among the first "numThreads", in index order. Takes no lock.
    void GetIdleThreads(std::vector<PooledThread*>& idle) const;
    size_t GetIdleThreadCount() const;

    // The failure path of work done on pooled threads: any thread may add a failure, the main
    // thread logs what was added.
    void AddFailure(const util::String& text);
    void ReportFailures();
    // Runs step; what it throws becomes a failure of the pool instead of leaving the thread.
    // False when it threw.
    template <class Step> bool RunGuarded(Step step);

private:
    size_t GetUsableThreadCount() const;

    int m_numThreads;
    util::CallbackSet m_numThreadsCallbacks;
    PooledThreadList m_threads;
    Mutex m_failureMutex;
    util::StringList m_failureList;
};

template <class Step> bool ThreadPool::RunGuarded(Step step)
{
    try
    {
        step();
        return true;
    }
    catch (const std::exception& e)
    {
        AddFailure("Exception caught in work item: " + util::String(e.what()));
    }
    catch (...)
    {
        AddFailure("Unknown exception caught in work item");
    }
    return false;
}

} // namespace threads
