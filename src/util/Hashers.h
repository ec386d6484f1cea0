#pragma once

#include "util/String.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace math
{
template <class T> struct TVector2;
}

namespace util
{

template <class T> class SharedPtr;

// The odd factors every hash of the system mixes its words with (arithmetic modulo 2^32).
constexpr uint32_t kHashFactor1 = 0x8DA6B343u;
constexpr uint32_t kHashFactor2 = 0xD8163841u;
constexpr uint32_t kHashFactor3 = 0xCB1AB31Fu;

// The bit pattern of a float; -0 reads as +0 so that keys equal under == hash alike.
inline uint32_t FloatHashBits(float value)
{
    if (value == 0.0f)
        value = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A 32-bit word of a key: integers as they are, floats as their bit pattern.
inline uint32_t HashWord(int value)
{
    return static_cast<uint32_t>(value);
}
inline uint32_t HashWord(unsigned int value)
{
    return value;
}
inline uint32_t HashWord(float value)
{
    return FloatHashBits(value);
}

// Addresses are 64 bits wide here; their low 32 bits are the word.
inline uint32_t HashWord(const void* address)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
}

struct DefaultHasher
{
    uint32_t operator()(int key) const { return HashWord(key) * kHashFactor1; }
    uint32_t operator()(unsigned int key) const { return key * kHashFactor1; }
    template <class T> uint32_t operator()(T* key) const { return HashWord(key) * kHashFactor1; }
    template <class T> uint32_t operator()(const SharedPtr<T>& key) const
    {
        return (*this)(key.Get());
    }
    template <class T> uint32_t operator()(const math::TVector2<T>& key) const
    {
        return HashWord(key.x) * kHashFactor1 + HashWord(key.y) * kHashFactor2;
    }
    template <class A, class B> uint32_t operator()(const std::pair<A, B>& key) const
    {
        return (*this)(key.first) * kHashFactor3 + (*this)(key.second);
    }
    uint32_t operator()(const String& key) const;
};

// ASCII letters only: bytes from 0x80 keep their (negative) signed value.
inline char LowerAsciiByte(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// h = h * 65599 + c over the bytes, each byte taken as a signed 8-bit value.
template <class ByteMap> uint32_t HashBytes(const String& text, ByteMap map)
{
    uint32_t h = 0;
    for (char c : text)
        h = h * 65599u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(map(c))));
    return h;
}

inline uint32_t DefaultHasher::operator()(const String& key) const
{
    return HashBytes(key, [](char c) { return c; });
}

struct CaseInsensitiveHasher
{
    uint32_t operator()(const String& key) const { return HashBytes(key, LowerAsciiByte); }
};

struct CaseInsensitiveEquals
{
    bool operator()(const String& a, const String& b) const
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (LowerAsciiByte(a[i]) != LowerAsciiByte(b[i]))
                return false;
        return true;
    }
};

// The cell hash of the marching-squares grid.
struct CellIDHashFunctor
{
    template <class T> uint32_t operator()(const math::TVector2<T>& cell) const
    {
        return (HashWord(cell.x) * 73856093u) ^ (HashWord(cell.y) * 19349663u);
    }
};

} // namespace util
