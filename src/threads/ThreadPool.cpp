#include "threads/ThreadPool.h"

#include "threads/Affinity.h"
#include "threads/Spin.h"
#include "util/Callback.h"
#include "util/LexCast.h"

#include <SDL_error.h>
#include <SDL_thread.h>

#include <algorithm>
#include <thread>

namespace threads
{

namespace
{
SDL_Thread* CreateSDLThread(int (*entry)(void*), void* data)
{
    return SDL_CreateThread(entry, data);
}

const int MAX_THREADS = 65535;
const unsigned THREADS_PER_HARDWARE_THREAD = 4;

unsigned HardwareThreads()
{
    return std::thread::hardware_concurrency();
}
} // namespace

Thread::CreateFunction Thread::s_createThread = &CreateSDLThread;

Thread::Thread() : m_thread(nullptr), m_running(false) {}

Thread::~Thread()
{
    if (!m_thread)
        return;
    logging::Log(logging::LOG_WARNING, "Thread still running");
    Join();
}

bool Thread::Start()
{
    // Set first: the thread may finish run() before the creation call returns.
    m_running = true;
    m_thread = s_createThread(&ThreadEntry, this);
    if (!m_thread)
        m_running = false;
    return m_thread != nullptr;
}

int Thread::ThreadEntry(void* data)
{
    Thread* thread = static_cast<Thread*>(data);
    // Only the main thread is bound to one processor; its mask must not pin the workers.
    UseProcessCPUs();
    thread->run();
    thread->m_running = false;
    return 0;
}

void Thread::Join()
{
    if (!m_thread)
        return;
    SDL_WaitThread(m_thread, nullptr);
    m_thread = nullptr;
}

PooledThread::PooledThread(ThreadPool& pool)
    : m_pool(pool), m_semaphore(0), m_hasWork(false), m_work(nullptr), m_deleteWhenDone(false)
{
}

PooledThread::~PooledThread()
{
    // A wake-up without work ends the run loop.
    if (IsRunning())
        m_semaphore.unlock();
    Join();
}

void PooledThread::giveWork(Work* work, bool deleteWhenDone)
{
    m_mutex.LockMutex();
    try
    {
        CODE_ASSERT(!hasWork());
        CODE_ASSERT(!m_work);
        m_hasWork = true;
        m_work = work;
        m_deleteWhenDone = deleteWhenDone;
        try
        {
            m_semaphore.unlock();
        }
        catch (...)
        {
            // Nothing will run the item: leave the thread idle rather than busy for ever.
            m_work = nullptr;
            m_hasWork = false;
            throw;
        }
    }
    catch (...)
    {
        m_mutex.UnlockMutex();
        throw;
    }
    m_mutex.UnlockMutex();
}

void PooledThread::run()
{
    try
    {
        for (;;)
        {
            // The next phase of a step usually comes before the spin ends; the semaphore
            // still counts the hand-over, so the wait below then returns at once.
            SpinUntil([this] { return m_hasWork.load(); });
            m_semaphore.waitAndLock();
            m_mutex.LockMutex();
            if (!m_work)
            {
                m_hasWork = false;
                m_mutex.UnlockMutex();
                return;
            }
            RunWork();
            util::Pointee::FlushThreadCounts();
            m_work = nullptr;
            m_hasWork = false;
            m_mutex.UnlockMutex();
        }
    }
    catch (const std::exception& e)
    {
        m_pool.AddFailure("Pooled thread stopped: " + util::String(e.what()));
    }
    catch (...)
    {
        m_pool.AddFailure("Pooled thread stopped by an unknown exception");
    }
}

// Runs the item under m_mutex; what it throws goes to the pool, never out of the thread.
void PooledThread::RunWork()
{
    m_pool.RunGuarded(
        [this]
        {
            CODE_ASSERT(m_hasWork);
            m_work->run();
        });
    if (m_deleteWhenDone)
        util::SafeDelete(m_work);
}

ThreadPool::ThreadPool() : m_numThreads(1)
{
    m_numThreadsCallbacks.Add(util::MakeCallback(&ThreadPool::StartThreads, this));
}

ThreadPool::~ThreadPool()
{
    // The threads may still report failures while they end.
    m_threads.clear();
}

void ThreadPool::SetNumThreads(int numThreads)
{
    if (numThreads == m_numThreads)
        return;
    m_numThreads = numThreads;
    m_numThreadsCallbacks.CallAll();
}

void ThreadPool::AddNumThreadsCallback(const util::CallbackPtr& callback)
{
    m_numThreadsCallbacks.Add(callback);
}

ThreadPool::HardwareThreadsFunction ThreadPool::s_hardwareThreads = &HardwareThreads;

int ThreadPool::GetMaxThreads()
{
    const unsigned hardware = std::max(1u, s_hardwareThreads());
    return int(std::min<uint64_t>(MAX_THREADS, uint64_t(hardware) * THREADS_PER_HARDWARE_THREAD));
}

void ThreadPool::StartThreads()
{
    const int most = GetMaxThreads();
    // More threads than the machine runs at once only stall it; a mistyped count would start
    // threads until the system refuses.
    if (m_numThreads > most)
        logging::Log(logging::LOG_WARNING,
                     "Threading.numThreads = " + util::ToString(m_numThreads) +
                         " is more than this machine can use: it takes " + util::ToString(most) +
                         ", four for each of its hardware threads");
    const int numThreads = std::clamp(m_numThreads, 0, most);
    // The change runs this once more, which creates the threads.
    if (numThreads != m_numThreads)
        SetNumThreads(numThreads);
    while (m_threads.size() < static_cast<size_t>(numThreads))
    {
        PooledThreadPtr thread(new PooledThread(*this));
        m_threads.push_back(thread);
        // A thread that did not start is never idle, so no user waits for it.
        if (!thread->Start())
            logging::Log(logging::LOG_WARNING,
                         "SDL_CreateThread failed: " + util::String(SDL_GetError()));
    }
}

size_t ThreadPool::GetUsableThreadCount() const
{
    return std::min(static_cast<size_t>(std::max(m_numThreads, 0)), m_threads.size());
}

void ThreadPool::GetIdleThreads(std::vector<PooledThread*>& idle) const
{
    idle.clear();
    const size_t count = GetUsableThreadCount();
    for (size_t i = 0; i < count; ++i)
        if (m_threads[i]->IsIdle())
            idle.push_back(m_threads[i].Get());
}

size_t ThreadPool::GetIdleThreadCount() const
{
    const size_t count = GetUsableThreadCount();
    size_t idle = 0;
    for (size_t i = 0; i < count; ++i)
        if (m_threads[i]->IsIdle())
            ++idle;
    return idle;
}

void ThreadPool::AddFailure(const util::String& text)
{
    m_failureMutex.LockMutex();
    try
    {
        m_failureList.push_back(text);
    }
    catch (...)
    {
        m_failureMutex.UnlockMutex();
        throw;
    }
    m_failureMutex.UnlockMutex();
}

void ThreadPool::ReportFailures()
{
    util::StringList failures;
    m_failureMutex.LockMutex();
    failures.swap(m_failureList);
    m_failureMutex.UnlockMutex();
    for (const util::String& failure : failures)
        logging::Log(logging::LOG_ERROR, failure);
}

} // namespace threads
