#pragma once

#include "script/Attributes.h"
#include "script/Reflected.h"
#include "threads/ThreadPool.h"

namespace script
{

// The thread pool's settings as the script object "Threading". The pool sits below the
// script layer and keeps "numThreads" itself; this object mirrors it both ways, so that an
// assignment from script reaches the pool and the pool's clamped value shows in script.
class ThreadPoolSettings : public Reflected
{
public:
    explicit ThreadPoolSettings(threads::ThreadPool& pool);
    ~ThreadPoolSettings() override;

    const AttribHandle<int>& GetNumThreads() const { return m_numThreads; }

private:
    void OnAttribChange();
    void OnPoolChange();

    util::WeakPtr<threads::ThreadPool> m_pool;
    AttribHandle<int> m_numThreads;
};

using ThreadPoolSettingsPtr = util::SharedPtr<ThreadPoolSettings>;

} // namespace script
