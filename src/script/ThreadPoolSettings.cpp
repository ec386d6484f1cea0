#include "script/ThreadPoolSettings.h"

namespace script
{

ThreadPoolSettings::ThreadPoolSettings(threads::ThreadPool& pool)
    : Reflected("unnamed", util::WeakPtr<ClassObject>()), m_pool(&pool),
      m_numThreads(Attrib<int>::Create(this, "numThreads", 1))
{
    SetReflectedName("Threading");
    // A pool set up before it was published keeps its value.
    m_numThreads = pool.GetNumThreads();
    m_numThreads->AddCallback(util::MakeCallback(&ThreadPoolSettings::OnAttribChange, this));
    pool.AddNumThreadsCallback(util::MakeCallback(&ThreadPoolSettings::OnPoolChange, this));
}

ThreadPoolSettings::~ThreadPoolSettings() = default;

void ThreadPoolSettings::OnAttribChange()
{
    if (threads::ThreadPool* pool = m_pool.Get())
        pool->SetNumThreads(m_numThreads.Get());
}

// The pool's own callbacks start the threads first and clamp the value; what it ends up
// with is written back.
void ThreadPoolSettings::OnPoolChange()
{
    if (const threads::ThreadPool* pool = m_pool.Get())
        m_numThreads = pool->GetNumThreads();
}

} // namespace script
