#pragma once

#include <cstddef>
#include <cstdint>

namespace testsupport
{

// CRC-32 as zip archives and PNG chunks use it, so that tests can write both by hand.
inline uint32_t Crc32(const char* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= static_cast<unsigned char>(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace testsupport
