/*
 * Maps (x, y) onto one flat buffer, row by row, with both coordinates asserted on each call.
 */
#pragma once

#include "util/VectorPOD.h"

namespace util
{

// A width-by-height grid of plain data stored row after row.
template <class T, class Data = VectorPOD<T>> class Array2DPOD
{
public:
    Array2DPOD() : m_width(0), m_height(0) {}
    Array2DPOD(size_t width, size_t height)
        : m_width(width), m_height(height), m_data(width * height)
    {
    }

    T& operator()(size_t x, size_t y)
    {
        // The indices are unsigned, so a negative argument wraps to a huge value and fails here
        // too.
        CODE_ASSERT(x < m_width && y < m_height);
        // With width 4, (1, 2) gives 1 + 2 * 4 = 9.
        return m_data[x + y * m_width];
    }

    const T& operator()(size_t x, size_t y) const
    {
        CODE_ASSERT(x < m_width && y < m_height);
        return m_data[x + y * m_width];
    }

    size_t GetWidth() const { return m_width; }
    size_t GetHeight() const { return m_height; }
    Data& GetData() { return m_data; }
    const Data& GetData() const { return m_data; }

private:
    size_t m_width;
    size_t m_height;
    Data m_data;
};

} // namespace util
