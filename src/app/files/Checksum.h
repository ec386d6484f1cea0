#pragma once

#include <cstddef>
#include <cstdint>

namespace app
{

// The start values of the checksum's two sums, each below 65521. Other start values than
// Adler-32's (1, 0) tell an archive member this system wrote from one that merely carries a
// valid Adler-32; the writer and the reader share them.
constexpr uint32_t kChecksumStartA = 0x2d7b;
constexpr uint32_t kChecksumStartB = 0x5e1f;

// Adler-32's sums over the bytes from the start values above: A + 65536 B.
uint32_t CalcChecksum(const void* data, size_t size);
// The same sums from other start values, each below 65521.
uint32_t CalcChecksum(const void* data, size_t size, uint32_t startA, uint32_t startB);

} // namespace app
