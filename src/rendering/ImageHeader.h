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

// Whether the bytes hold the whole header a BMP or TGA file states and, where the pixels are
// stored uncompressed, all of its pixels: the decoders read short input past its end.
bool BMPBytesSuffice(const unsigned char* data, size_t size);
bool TGABytesSuffice(const unsigned char* data, size_t size);

} // namespace rendering
