#pragma once

#include "util/Callback.h"
#include "util/ReentrantOrderedSet.h"

#include <cstddef>
#include <iterator>

namespace util
{

// The callbacks of one event, called in the order they were added. A callback leaves when
// its owner dies, when the set is cleared or when the set is destroyed; changes made while
// the set is calling wait until the outermost call ends.
template <class CallbackT, class ObserverT> class BasicCallbackSet : public ObserverT
{
public:
    using CallbackTPtr = SharedPtr<CallbackT>;

    BasicCallbackSet() = default;
    BasicCallbackSet(const BasicCallbackSet& other) : ObserverT() { *this = other; }

    // Registers with every callback it takes, so that their owners' deaths reach it too.
    BasicCallbackSet& operator=(const BasicCallbackSet& other)
    {
        if (&other == this)
            return *this;
        Clear();
        m_callbacks = other.m_callbacks;
        typename CallbackList::ScopedLock lock(other.m_callbacks);
        for (const CallbackTPtr& callback : other.m_callbacks)
            callback->AddObserver(this);
        return *this;
    }

    ~BasicCallbackSet() { Clear(); }

    // Puts the callback last, moving it there if present.
    void Add(CallbackTPtr c)
    {
        CODE_ASSERT(c);
        m_callbacks.insert(c);
        c->AddObserver(this);
    }

    // Takes the callback out; one that is not in the set is ignored.
    void Remove(const CallbackTPtr& c)
    {
        if (!c)
            return;
        m_callbacks.erase(c);
        c->RemoveObserver(this);
    }

    // The callbacks in the set now, without the queued changes.
    size_t GetSize() const { return size_t(std::distance(m_callbacks.begin(), m_callbacks.end())); }

    // Whether the callback is in the set or queued to join it.
    bool Contains(const CallbackTPtr& c) const
    {
        for (const CallbackTPtr& callback : m_callbacks)
            if (callback == c)
                return true;
        bool queued = false;
        m_callbacks.ForEachQueuedInsert([&](const CallbackTPtr& callback)
                                        { queued = queued || callback == c; });
        return queued;
    }

    void OnCallbackDeath(CallbackT* callback) override
    {
        m_callbacks.erase(CallbackTPtr(callback));
    }

protected:
    using CallbackList = ReentrantOrderedSet<CallbackTPtr>;

    // Where a failing callback is reported from: the CallAll that called it.
    struct CallSite
    {
        const char* file;
        long line;
        const char* function;
        const char* warning;
    };

    void Clear()
    {
        {
            typename CallbackList::ScopedLock lock(m_callbacks);
            for (const CallbackTPtr& callback : m_callbacks)
                callback->RemoveObserver(this);
            // Queued ones too: the clear drops them, and they must not keep pointing here.
            m_callbacks.ForEachQueuedInsert([this](const CallbackTPtr& callback)
                                            { callback->RemoveObserver(this); });
        }
        m_callbacks.clear();
    }

    // Calls each callback of the frozen sequence; a standard exception is reported and the
    // next callback still runs, any other one ends the call.
    template <class CallOne> void CallEach(const CallSite& site, CallOne callOne) const
    {
        typename CallbackList::ScopedLock lock(m_callbacks);
        for (const CallbackTPtr& callback : m_callbacks)
        {
            try
            {
                callOne(*callback);
            }
            catch (const std::exception& e)
            {
                ReportException(e, Where(site.file, site.line, site.function));
                logging::Log(logging::LOG_WARNING, site.warning + String(e.what()));
            }
        }
    }

private:
    CallbackList m_callbacks;
};

class CallbackSet : public BasicCallbackSet<Callback, CallbackObserver>
{
public:
    using BasicCallbackSet::Clear;

    void CallAll() const;
};

// Hands every callback its own copy of the argument.
template <class Arg>
class CallbackArgSet : public BasicCallbackSet<CallbackArg<Arg>, CallbackArgObserver<Arg>>
{
public:
    void CallAll(const Arg& arg) const
    {
        this->CallEach({__FILE__, __LINE__, __PRETTY_FUNCTION__,
                        "Exception caught in CallbackArgSet::CallAll: "},
                       [&arg](CallbackArg<Arg>& callback) { callback.Call(arg); });
    }
};

} // namespace util
