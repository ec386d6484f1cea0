#pragma once

#include "util/SafeDelete.h"
#include "util/VectorPOD.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace util
{

class Pointee;
template <class T> class LockPtr;

// Told by a dying Pointee; never deleted through this interface.
class PointeeObserver
{
public:
    virtual void OnPointeeDeath(Pointee* dying) = 0;

protected:
    ~PointeeObserver() = default;
};

// Base of every reference-counted object. The count starts at 0 and lives in the object.
class Pointee
{
public:
    Pointee();
    // A copy is a new object: the count and observers belong to the original.
    Pointee(const Pointee&);
    Pointee& operator=(const Pointee&) { return *this; }
    // May throw so that a failing derived destructor reaches SafeDelete.
    virtual ~Pointee() noexcept(false);

    void AddObserver(PointeeObserver* observer) const;
    void RemoveObserver(PointeeObserver* observer) const;

    void AddRef() const { ++m_refCount; }
    void Release() const;
    int32_t GetRefCount() const { return m_refCount; }

    // Objects constructed and not yet destroyed; work items die on pool threads.
    static int32_t GetCurrentCount() { return s_currentCount.load(); }
    // The class-wide figure published beside the live-object count as "objectTotal";
    // nothing updates it.
    static int32_t GetTotalCount() { return s_totalCount; }

private:
    template <class T> friend class LockPtr;
    void DropRef() const { --m_refCount; }

    mutable VectorPOD<PointeeObserver*> m_observers;
    mutable int32_t m_refCount;
    static std::atomic<int32_t> s_currentCount;
    static int32_t s_totalCount;
};

template <class T> class SharedPtr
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

    ~SharedPtr()
    {
        if (!m_ptr)
            return;
        try
        {
            m_ptr->Release();
        }
        catch (const std::exception& e)
        {
            ReportSwallowed(e, WHERE);
        }
        catch (...)
        {
            ReportUnknownSwallowed(WHERE);
        }
        m_ptr = nullptr;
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
        if (m_ptr)
            return;
        throw LogThrow(WHERE, std::runtime_error("Tried to dereference a NULL SharedPtr"));
    }

    T* operator->() const
    {
        Check();
        return m_ptr;
    }
    T& operator*() const
    {
        Check();
        return *m_ptr;
    }
    explicit operator bool() const { return m_ptr != nullptr; }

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
template <class T> class LockPtr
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
        if (m_ptr)
            return;
        throw LogThrow(WHERE, std::runtime_error("Tried to dereference a NULL LockPtr"));
    }

    T* operator->() const
    {
        Check();
        return m_ptr;
    }
    T& operator*() const
    {
        Check();
        return *m_ptr;
    }
    explicit operator bool() const { return m_ptr != nullptr; }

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

template <class T, class U> bool operator==(const SharedPtr<T>& a, const SharedPtr<U>& b)
{
    return a.Get() == b.Get();
}
template <class T, class U> bool operator==(const SharedPtr<T>& a, const U* b)
{
    return a.Get() == b;
}
template <class T, class U> bool operator==(const U* a, const SharedPtr<T>& b)
{
    return a == b.Get();
}
template <class T, class U> bool operator==(const SharedPtr<T>& a, const WeakPtr<U>& b)
{
    return a.Get() == b.Get();
}
template <class T, class U> bool operator==(const WeakPtr<T>& a, const WeakPtr<U>& b)
{
    return a.Get() == b.Get();
}
template <class T, class U> bool operator==(const WeakPtr<T>& a, const U* b)
{
    return a.Get() == b;
}
template <class T> bool operator==(const SharedPtr<T>& a, std::nullptr_t)
{
    return a.Get() == nullptr;
}
template <class T> bool operator==(const WeakPtr<T>& a, std::nullptr_t)
{
    return a.Get() == nullptr;
}

template <class T, class U> bool operator!=(const SharedPtr<T>& a, const SharedPtr<U>& b)
{
    return !(a == b);
}
template <class T, class U> bool operator!=(const SharedPtr<T>& a, const U* b)
{
    return !(a == b);
}
template <class T, class U> bool operator!=(const U* a, const SharedPtr<T>& b)
{
    return !(a == b);
}
template <class T, class U> bool operator!=(const SharedPtr<T>& a, const WeakPtr<U>& b)
{
    return !(a == b);
}
template <class T, class U> bool operator!=(const WeakPtr<T>& a, const WeakPtr<U>& b)
{
    return !(a == b);
}
template <class T, class U> bool operator!=(const WeakPtr<T>& a, const U* b)
{
    return !(a == b);
}
template <class T> bool operator!=(const SharedPtr<T>& a, std::nullptr_t)
{
    return a.Get() != nullptr;
}
template <class T> bool operator!=(const WeakPtr<T>& a, std::nullptr_t)
{
    return a.Get() != nullptr;
}

// Addresses as unsigned numbers: a null handle comes first.
template <class T, class U> bool operator<(const SharedPtr<T>& a, const SharedPtr<U>& b)
{
    return reinterpret_cast<uintptr_t>(a.Get()) < reinterpret_cast<uintptr_t>(b.Get());
}

} // namespace util
