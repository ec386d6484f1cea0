#pragma once

#include "util/SafeDelete.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace util
{

class Pointee;
template <class T> class LockPtr;

// Told by a dying Pointee; never deleted through this interface. An observer watches one
// object at a time: it carries its own links in that object's list, so that adding and
// removing it cost the same however many observers the object has.
class PointeeObserver
{
public:
    virtual void OnPointeeDeath(Pointee* dying) = 0;

protected:
    PointeeObserver() = default;
    // A copy stands in no list until it registers itself.
    PointeeObserver(const PointeeObserver&) {}
    PointeeObserver& operator=(const PointeeObserver&) { return *this; }
    ~PointeeObserver() = default;

private:
    friend class Pointee;

    // Null while the observer is in no list.
    const Pointee* m_subject = nullptr;
    PointeeObserver* m_previous = nullptr;
    PointeeObserver* m_next = nullptr;
};

// Base of every reference-counted object. The count starts at 0 and lives in the object.
class Pointee
{
public:
    Pointee() : m_firstObserver(nullptr), m_lastObserver(nullptr), m_refCount(0)
    {
        ThreadCounts& counts = LocalCounts();
        ++counts.live;
        ++counts.made;
    }
    // A copy is a new object: the count and observers belong to the original.
    Pointee(const Pointee&);
    Pointee& operator=(const Pointee&) { return *this; }
    // May throw so that a failing derived destructor reaches SafeDelete.
    virtual ~Pointee() noexcept(false);

    // Observers are told in the order they were added. An observer stands in one list at a
    // time, and only a registered one may be removed.
    void AddObserver(PointeeObserver* observer) const;
    void RemoveObserver(PointeeObserver* observer) const;

    void AddRef() const { ++m_refCount; }
    void Release() const
    {
        if (--m_refCount == 0)
            Delete();
    }
    int32_t GetRefCount() const { return m_refCount; }
    bool HasObservers() const { return m_firstObserver != nullptr; }
    // Walks the list: for objects that are watched by few.
    size_t CountObservers() const
    {
        size_t count = 0;
        for (const PointeeObserver* o = m_firstObserver; o; o = o->m_next)
            ++count;
        return count;
    }

    // Objects constructed and not yet destroyed; work items die on pool threads. The counts
    // of other threads are in once they were handed over (FlushThreadCounts).
    static int32_t GetCurrentCount()
    {
        return int32_t(uint32_t(uint64_t(s_live.load() + t_counts.live)));
    }
    // Objects ever constructed, for "objectTotal"; contacts are made on pool threads.
    static int32_t GetTotalCount()
    {
        return int32_t(uint32_t(uint64_t(s_made.load() + t_counts.made)));
    }
    // Hands the calling thread's counts over to the shared ones: a pool thread does so before
    // it reports an item done, every thread when it ends.
    static void FlushThreadCounts();

private:
    template <class T> friend class LockPtr;
    template <class T> friend class SharedPtr;
    void DropRef() const { --m_refCount; }
    // Counts one hold down; whether it was the last.
    bool DropIsLast() const { return --m_refCount == 0; }
    // The deletion after the last hold, from a destructor: what it throws is reported there.
    [[gnu::noinline]] static void DeleteFromHandle(const Pointee* object, const char* file,
                                                   long line, const char* function);
    // Out of line: the common release only counts down.
    void Delete() const;
    void Unlink(PointeeObserver* observer) const;

    // Each thread counts its constructions and destructions in plain numbers, since an atomic
    // addition on every object is a large part of making a script value; the shared counts
    // receive them when the thread hands them over.
    struct ThreadCounts
    {
        int64_t live;
        int64_t made;
        bool registered;
    };
    // Arranges the hand-over at the thread's end.
    static void RegisterThread();
    // The calling thread's counts, registered on first use.
    static ThreadCounts& LocalCounts()
    {
        ThreadCounts& counts = t_counts;
        if (!counts.registered)
            RegisterThread();
        return counts;
    }

    mutable PointeeObserver* m_firstObserver;
    mutable PointeeObserver* m_lastObserver;
    mutable int32_t m_refCount;
    static inline thread_local ThreadCounts t_counts{0, 0, false};
    static std::atomic<int64_t> s_live;
    static std::atomic<int64_t> s_made;
};

// Dereferencing of the owning handles: a null handle logs and throws std::runtime_error from
// the handle's own Check, so that the report names the handle.
template <class Handle, class T> class CheckedAccess
{
public:
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return Self().Get() != nullptr; }

protected:
    [[noreturn]] static void ThrowNull(const char* handleName, const String& where)
    {
        throw LogThrow(where,
                       std::runtime_error("Tried to dereference a NULL " + String(handleName)));
    }

private:
    const Handle& Self() const { return static_cast<const Handle&>(*this); }
    T* Checked() const
    {
        Self().Check();
        return Self().Get();
    }
};

template <class T> class SharedPtr : public CheckedAccess<SharedPtr<T>, T>
{
public:
    SharedPtr() : m_ptr(nullptr) {}
    SharedPtr(T* ptr) : m_ptr(ptr)
    {
        if (ptr)
            ptr->AddRef();
    }
    SharedPtr(const SharedPtr& other) : SharedPtr(other.m_ptr) {}
    template <class U> SharedPtr(const SharedPtr<U>& other) : SharedPtr(other.Get()) {}
    // Moves hand the hold over: values returned and stored pass without a count up and down.
    SharedPtr(SharedPtr&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }

    // Inline down to the count: most releases are not the last.
    ~SharedPtr()
    {
        const Pointee* object = m_ptr;
        m_ptr = nullptr;
        if (object && object->DropIsLast())
            Pointee::DeleteFromHandle(object, __FILE__, __LINE__, __PRETTY_FUNCTION__);
    }

    SharedPtr& operator=(const SharedPtr& other)
    {
        Reset(other.m_ptr);
        return *this;
    }
    template <class U> SharedPtr& operator=(const SharedPtr<U>& other)
    {
        Reset(other.Get());
        return *this;
    }
    // The old object goes after the new one is in place, as with Reset.
    SharedPtr& operator=(SharedPtr&& other) noexcept
    {
        if (&other == this)
            return *this;
        T* old = m_ptr;
        m_ptr = other.m_ptr;
        other.m_ptr = nullptr;
        if (old)
            old->Release();
        return *this;
    }

    // The new reference is taken first, so `p = p->next` cannot free its own source.
    void Reset(T* ptr)
    {
        if (ptr == m_ptr)
            return;
        if (ptr)
            ptr->AddRef();
        T* old = m_ptr;
        m_ptr = ptr;
        if (old)
            old->Release();
    }

    T* Get() const { return m_ptr; }

    void Check() const
    {
        if (!m_ptr)
            this->ThrowNull("SharedPtr", WHERE);
    }

private:
    T* m_ptr;
};

template <class T> class WeakPtr : public PointeeObserver
{
public:
    WeakPtr() : m_ptr(nullptr) {}
    WeakPtr(T* ptr) : m_ptr(nullptr) { Register(ptr); }
    WeakPtr(const WeakPtr& other) : WeakPtr(other.m_ptr) {}
    ~WeakPtr()
    {
        if (m_ptr)
            m_ptr->RemoveObserver(this);
        m_ptr = nullptr;
    }

    void operator=(T* ptr)
    {
        if (ptr == m_ptr)
            return;
        if (m_ptr)
            m_ptr->RemoveObserver(this);
        m_ptr = nullptr;
        Register(ptr);
    }
    WeakPtr& operator=(const WeakPtr& other)
    {
        *this = other.m_ptr;
        return *this;
    }

    void OnPointeeDeath(Pointee*) override { m_ptr = nullptr; }

    T* Get() const { return m_ptr; }

private:
    // Only a successful registration sets the pointer.
    void Register(T* ptr)
    {
        if (!ptr)
            return;
        ptr->AddObserver(this);
        m_ptr = ptr;
    }

    T* m_ptr;
};

// A scoped hold: keeps the object alive for its lifetime and deletes it at the end only if
// the object was owned by references when the hold began.
template <class T> class LockPtr : public CheckedAccess<LockPtr<T>, T>
{
public:
    LockPtr(const WeakPtr<T>& weak) : LockPtr(weak.Get()) {}
    LockPtr(const LockPtr&) = delete;
    LockPtr& operator=(const LockPtr&) = delete;

    ~LockPtr()
    {
        if (!m_ptr)
            return;
        if (m_countAtLock == 0)
            m_ptr->DropRef();
        else
            m_ptr->Release();
    }

    T* Get() const { return m_ptr; }

    void Check() const
    {
        if (!m_ptr)
            this->ThrowNull("LockPtr", WHERE);
    }

private:
    template <class To, class From> friend LockPtr<To> SharedPtrDynamicCast(const LockPtr<From>&);

    explicit LockPtr(T* ptr) : m_ptr(ptr), m_countAtLock(0)
    {
        if (!m_ptr)
            return;
        m_countAtLock = m_ptr->GetRefCount();
        m_ptr->AddRef();
    }

    T* m_ptr;
    int32_t m_countAtLock;
};

template <class To, class From> SharedPtr<To> SharedPtrDynamicCast(const SharedPtr<From>& from)
{
    return SharedPtr<To>(dynamic_cast<To*>(from.Get()));
}

// The result must end before its source hold does.
template <class To, class From> LockPtr<To> SharedPtrDynamicCast(const LockPtr<From>& from)
{
    return LockPtr<To>(dynamic_cast<To*>(from.Get()));
}

namespace detail
{
template <class T> struct IsComparedHandle : std::false_type
{
};
template <class T> struct IsComparedHandle<SharedPtr<T>> : std::true_type
{
};
template <class T> struct IsComparedHandle<WeakPtr<T>> : std::true_type
{
};

template <class T> T* Address(const SharedPtr<T>& handle)
{
    return handle.Get();
}
template <class T> T* Address(const WeakPtr<T>& handle)
{
    return handle.Get();
}
template <class T> T* Address(T* pointer)
{
    return pointer;
}
inline std::nullptr_t Address(std::nullptr_t)
{
    return nullptr;
}

// A handle on either side, and addresses that compare.
template <class A, class B>
using HandleComparison = std::enable_if_t<IsComparedHandle<A>::value || IsComparedHandle<B>::value,
                                          decltype(Address(std::declval<const A&>()) ==
                                                   Address(std::declval<const B&>()))>;
} // namespace detail

// Handles compare by address with each other, with raw pointers and with null.
template <class A, class B> detail::HandleComparison<A, B> operator==(const A& a, const B& b)
{
    return detail::Address(a) == detail::Address(b);
}
template <class A, class B> detail::HandleComparison<A, B> operator!=(const A& a, const B& b)
{
    return !(a == b);
}

// Addresses as unsigned numbers: a null handle comes first.
template <class T, class U> bool operator<(const SharedPtr<T>& a, const SharedPtr<U>& b)
{
    return reinterpret_cast<uintptr_t>(a.Get()) < reinterpret_cast<uintptr_t>(b.Get());
}

} // namespace util
