/*
 * Keeps the observer list of each reference-counted object and the counts of objects alive and
 * ever made. Threads count in their own numbers, which FlushThreadCounts adds to the shared
 * atomics. The list is doubly linked through the observers themselves, and both RemoveObserver and
 * the destructor take entries out through Unlink. A handle's last release reaches that destructor
 * through DeleteFromHandle and Delete.
 */
#include "util/Pointee.h"

namespace util
{

std::atomic<int64_t> Pointee::s_live{0};
std::atomic<int64_t> Pointee::s_made{0};

namespace
{
struct ThreadEnd
{
    ~ThreadEnd() { Pointee::FlushThreadCounts(); }
};
} // namespace

void Pointee::RegisterThread()
{
    t_counts.registered = true;
    // Constructed when a thread first gets here, which is what makes ~ThreadEnd run at that
    // thread's end.
    static thread_local ThreadEnd s_end;
    (void)s_end;
}

void Pointee::FlushThreadCounts()
{
    ThreadCounts& counts = t_counts;
    // May be negative: a thread that makes 2 objects and destroys 5 hands over -3, and the shared
    // sum still comes out right.
    if (counts.live != 0)
        s_live.fetch_add(counts.live);
    if (counts.made != 0)
        s_made.fetch_add(counts.made);
    counts.live = counts.made = 0;
}

Pointee::Pointee(const Pointee&) : Pointee() {}

Pointee::~Pointee() noexcept(false)
{
    // Each observer leaves the list before it is told, so that it may die in its call and
    // observers it destroys may still unregister; every observer is told even when one
    // before it throws, or later weak handles would point at freed memory.
    while (PointeeObserver* observer = m_firstObserver)
    {
        Unlink(observer);
        try
        {
            observer->OnPointeeDeath(this);
        }
        catch (...)
        {
            logging::Log(logging::LOG_WARNING, "Exception caught from OnPointeeDeath loop");
        }
    }
    --LocalCounts().live;
}

void Pointee::AddObserver(PointeeObserver* observer) const
{
    CODE_ASSERT(observer->m_subject == nullptr);
    observer->m_subject = this;
    observer->m_previous = m_lastObserver;
    observer->m_next = nullptr;
    if (m_lastObserver)
        m_lastObserver->m_next = observer;
    else
        m_firstObserver = observer;
    m_lastObserver = observer;
}

void Pointee::RemoveObserver(PointeeObserver* observer) const
{
    CODE_ASSERT(observer->m_subject == this);
    Unlink(observer);
}

void Pointee::Unlink(PointeeObserver* observer) const
{
    if (observer->m_previous)
        observer->m_previous->m_next = observer->m_next;
    else
        m_firstObserver = observer->m_next;
    if (observer->m_next)
        observer->m_next->m_previous = observer->m_previous;
    else
        m_lastObserver = observer->m_previous;
    // A null subject marks the observer as free, which AddObserver asserts before linking it
    // again.
    observer->m_subject = nullptr;
    observer->m_previous = nullptr;
    observer->m_next = nullptr;
}

void Pointee::Delete() const
{
    SafeDelete<Pointee>(this);
}

void Pointee::DeleteFromHandle(const Pointee* object, const char* file, long line,
                               const char* function)
{
    // Nothing may escape from here: the calling ~SharedPtr is implicitly noexcept, so an exception
    // leaving it would terminate the program.
    try
    {
        object->Delete();
    }
    catch (const std::exception& e)
    {
        ReportSwallowed(e, Where(file, line, function));
    }
    catch (...)
    {
        ReportUnknownSwallowed(Where(file, line, function));
    }
}

} // namespace util
