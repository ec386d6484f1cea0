#pragma once

#include "util/Assert.h"

#include <exception>
#include <optional>
#include <vector>

namespace util
{

// An insertion-ordered set that may be changed while it is walked: while it is locked,
// insert, erase and clear are queued, and the last Unlock carries them out in request order.
// Walks that may run code which changes the set take a ScopedLock first.
template <class T> class ReentrantOrderedSet
{
public:
    using const_iterator = typename std::vector<T>::const_iterator;

    // Holds one lock for its lifetime, so the queue is applied however the scope ends.
    class ScopedLock
    {
    public:
        explicit ScopedLock(const ReentrantOrderedSet& set)
            : m_set(set), m_uncaughtAtLock(std::uncaught_exceptions())
        {
            m_set.Lock();
        }
        ScopedLock(const ScopedLock&) = delete;
        ScopedLock& operator=(const ScopedLock&) = delete;

        // A failure while unwinding is reported instead of thrown, so the first exception
        // goes on to its handler.
        ~ScopedLock() noexcept(false)
        {
            if (std::uncaught_exceptions() <= m_uncaughtAtLock)
            {
                m_set.Unlock();
                return;
            }
            try
            {
                m_set.Unlock();
            }
            catch (const std::exception& e)
            {
                ReportException(e, WHERE);
            }
            catch (...)
            {
                ReportUnknownException(WHERE);
            }
        }

    private:
        const ReentrantOrderedSet& m_set;
        int m_uncaughtAtLock;
    };

    ReentrantOrderedSet() : m_lockCount(0) {}

    // Never a member-wise copy: the lock count and the queue belong to the source.
    ReentrantOrderedSet(const ReentrantOrderedSet& other) : m_lockCount(0) { *this = other; }

    // Takes the source's present elements in order; its queued changes stay with it.
    ReentrantOrderedSet& operator=(const ReentrantOrderedSet& other)
    {
        if (&other == this)
            return *this;
        if (other.IsLocked())
            logging::Log(logging::LOG_WARNING,
                         "Copying dirty ReentrantOrderedSet, ignoring recent modifications.");
        clear();
        ScopedLock lock(other);
        for (const T& value : other.m_elements)
            insert(value);
        return *this;
    }

    // Queued changes are dropped without being applied.
    ~ReentrantOrderedSet() = default;

    void insert(const T& value)
    {
        if (IsLocked())
        {
            m_modificationList.push_back(Modification{MOD_INSERT, value});
            return;
        }
        CODE_ASSERT(m_modificationList.empty());
        InsertImpl(value);
    }

    void erase(const T& value)
    {
        if (IsLocked())
        {
            m_modificationList.push_back(Modification{MOD_ERASE, value});
            return;
        }
        CODE_ASSERT(m_modificationList.empty());
        EraseImpl(value);
    }

    void clear()
    {
        if (IsLocked())
        {
            m_modificationList.push_back(Modification{MOD_CLEAR, std::nullopt});
            return;
        }
        CODE_ASSERT(m_modificationList.empty());
        ClearImpl();
    }

    bool IsLocked() const { return m_lockCount != 0; }

    void Lock() const { ++m_lockCount; }

    void Unlock() const
    {
        CODE_ASSERT(m_lockCount > 0);
        if (--m_lockCount != 0 || m_modificationList.empty())
            return;
        // Moved out first: a change that throws must not leave a queue behind at count 0.
        std::vector<Modification> queue;
        queue.swap(m_modificationList);
        for (const Modification& modification : queue)
            Apply(modification);
        // The queued copies go only now, so an erased element outlives the whole queue.
        queue.clear();
        if (m_modificationList.empty())
            m_modificationList.swap(queue);
    }

    // Calls f with the value of every queued insertion, in request order.
    template <class F> void ForEachQueuedInsert(F f) const
    {
        for (const Modification& modification : m_modificationList)
        {
            if (modification.type == MOD_INSERT)
                f(*modification.value);
        }
    }

    // The sequence, first inserted first; frozen while locked.
    const_iterator begin() const { return m_elements.begin(); }
    const_iterator end() const { return m_elements.end(); }

private:
    enum ModificationType
    {
        MOD_INSERT = 0,
        MOD_ERASE = 1,
        MOD_CLEAR = 2,
    };

    struct Modification
    {
        int type;
        std::optional<T> value;
    };

    void Apply(const Modification& modification) const
    {
        switch (modification.type)
        {
        case MOD_INSERT:
            InsertImpl(*modification.value);
            break;
        case MOD_ERASE:
            EraseImpl(*modification.value);
            break;
        default:
            ClearImpl();
            break;
        }
    }

    void InsertImpl(const T& value) const
    {
        CODE_ASSERT(!IsLocked());
        // The value may be an element of this very set, which EraseImpl moves.
        const T copy(value);
        EraseImpl(copy);
        m_elements.push_back(copy);
    }

    void EraseImpl(const T& value) const
    {
        CODE_ASSERT(!IsLocked());
        for (auto it = m_elements.begin(); it != m_elements.end(); ++it)
        {
            if (*it == value)
            {
                // Released after the sequence is whole again: its death may reach this set.
                const T removed(*it);
                m_elements.erase(it);
                return;
            }
        }
    }

    void ClearImpl() const
    {
        CODE_ASSERT(!IsLocked());
        // Emptied before the elements die, for the same reason; the storage is kept.
        std::vector<T> old;
        old.swap(m_elements);
        old.clear();
        if (m_elements.empty())
            m_elements.swap(old);
    }

    mutable std::vector<T> m_elements;
    mutable int m_lockCount;
    mutable std::vector<Modification> m_modificationList;
};

} // namespace util
