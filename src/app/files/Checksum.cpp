#include "app/files/Checksum.h"

#include <algorithm>

namespace app
{

namespace
{

// The largest prime below 2^16.
constexpr uint32_t kModulus = 65521;
// The longest run of bytes after which B still fits in 32 bits, both sums starting below the
// modulus and every byte 255.
constexpr size_t kBlockLength = 5552;

} // namespace

uint32_t CalcChecksum(const void* data, size_t size)
{
    return CalcChecksum(data, size, kChecksumStartA, kChecksumStartB);
}

uint32_t CalcChecksum(const void* data, size_t size, uint32_t startA, uint32_t startB)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uint32_t a = startA;
    uint32_t b = startB;
    while (size > 0)
    {
        const size_t block = std::min(size, kBlockLength);
        for (const unsigned char* end = bytes + block; bytes != end; ++bytes)
        {
            a += *bytes;
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
        size -= block;
    }
    return a + (b << 16);
}

} // namespace app
