#pragma once

#include "util/Assert.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace util
{

// Growable array of plain data: elements are moved as raw bytes and never constructed,
// so lists rebuilt every frame stop allocating once they reach their working size.
template <class T> class VectorPOD
{
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    VectorPOD() = default;

    explicit VectorPOD(size_t count)
    {
        if (count == 0)
            return;
        m_first = Allocate(count);
        m_last = m_capacityEnd = m_first + count;
    }

    VectorPOD(const VectorPOD& other)
    {
        const size_t count = other.size();
        if (count == 0)
            return;
        m_first = Allocate(count);
        std::memcpy(static_cast<void*>(m_first), other.m_first, count * sizeof(T));
        m_last = m_capacityEnd = m_first + count;
    }

    VectorPOD& operator=(const VectorPOD& other)
    {
        if (this == &other)
            return *this;
        const size_t count = other.size();
        if (capacity() <= count)
        {
            // The new block comes first so that a failed allocation leaves us unchanged.
            T* block = count ? Allocate(count) : nullptr;
            std::free(m_first);
            m_first = block;
            m_capacityEnd = block + count;
        }
        if (count)
            std::memcpy(static_cast<void*>(m_first), other.m_first, count * sizeof(T));
        m_last = m_first + count;
        return *this;
    }

    ~VectorPOD()
    {
        std::free(m_first);
        m_first = m_last = m_capacityEnd = nullptr;
    }

    size_t size() const { return m_last - m_first; }
    size_t capacity() const { return m_capacityEnd - m_first; }
    bool empty() const { return m_first == m_last; }

    T& operator[](size_t index) { return m_first[index]; }
    const T& operator[](size_t index) const { return m_first[index]; }
    T& front() { return *m_first; }
    const T& front() const { return *m_first; }
    T& back() { return m_last[-1]; }
    const T& back() const { return m_last[-1]; }
    T* begin() { return m_first; }
    T* end() { return m_last; }
    const T* begin() const { return m_first; }
    const T* end() const { return m_last; }
    T* data() { return m_first; }
    const T* data() const { return m_first; }

    void push_back(const T& value)
    {
        const size_t n = size() + 1;
        if (n > capacity())
        {
            // Read the value first: it may be one of our own elements.
            const T copy = value;
            reserve(2 * n);
            std::memcpy(static_cast<void*>(m_last), &copy, sizeof(T));
        }
        else
            std::memcpy(static_cast<void*>(m_last), &value, sizeof(T));
        ++m_last;
    }

    void pop_back()
    {
        CODE_ASSERT(!empty());
        --m_last;
    }

    T* erase(T* where)
    {
        // The condition text is the report text, so keep it as written.
        // clang-format off
        CODE_ASSERT(m_first<=where && where<m_last);
        // clang-format on
        std::memmove(static_cast<void*>(where), where + 1, (m_last - where - 1) * sizeof(T));
        --m_last;
        return where;
    }

    T* erase(T* first, T* last)
    {
        // clang-format off
        CODE_ASSERT(m_first<=first && first<=last && last<=m_last);
        // clang-format on
        if (first == last)
            return first;
        std::memmove(static_cast<void*>(first), last, (m_last - last) * sizeof(T));
        m_last -= last - first;
        return first;
    }

    void reserve(size_t count)
    {
        if (capacity() >= count)
            return;
        const size_t oldSize = size();
        T* block = Allocate(count);
        if (oldSize)
            std::memcpy(static_cast<void*>(block), m_first, oldSize * sizeof(T));
        std::free(m_first);
        m_first = block;
        m_last = block + oldSize;
        m_capacityEnd = block + count;
    }

    void resize(size_t count)
    {
        if (count > capacity())
            reserve(2 * count);
        m_last = m_first + count;
    }

    void clear() { m_last = m_first; }

private:
    static T* Allocate(size_t count)
    {
        // A byte count that wraps around would give a block too small for the elements.
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        void* block = std::malloc(count * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }

    T* m_first = nullptr;
    T* m_last = nullptr;
    T* m_capacityEnd = nullptr;
};

} // namespace util
