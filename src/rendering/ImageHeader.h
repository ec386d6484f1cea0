#pragma once

#include <cstddef>
#include <cstdint>

namespace rendering
{

// The picture size that a file's header states, read before any decoder allocates pixels for
// it. False when the bytes hold no such header; the decoder then fails on them itself.
bool ReadBMPSize(const unsigned char* data, size_t size, uint64_t& width, uint64_t& height);
bool ReadTGASize(const unsigned char* data, size_t size, uint64_t& width, uint64_t& height);
// The first frame header before the scan data.
bool ReadJPEGSize(const unsigned char* data, size_t size, uint64_t& width, uint64_t& height);

} // namespace rendering
