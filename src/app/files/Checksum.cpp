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
        const unsigned char* const end = bytes + block;
        // Sixteen bytes at a time, as the compiler can spread them over a vector: B gains 16 A
        // and each byte as often as the sums it enters.
        for (; end - bytes >= 16; bytes += 16)
        {
            uint32_t sum = 0, weighted = 0;
            for (uint32_t k = 0; k < 16; ++k)
            {
                sum += bytes[k];
                weighted += (16 - k) * bytes[k];
            }
            b += 16 * a + weighted;
            a += sum;
        }
        for (; bytes != end; ++bytes)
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
