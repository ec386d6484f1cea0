#include "rendering/ImageHeader.h"

#include <cstdlib>

namespace rendering
{

namespace
{

uint32_t Little16(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8;
}

uint32_t Little32(const unsigned char* bytes)
{
    return Little16(bytes) | Little16(bytes + 2) << 16;
}

uint32_t Big16(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) << 8 | uint32_t(bytes[1]);
}

// The frame markers of every JPEG coding; C4, C8 and CC are tables, not frames.
bool IsFrameMarker(unsigned char marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length.
bool HasNoLength(unsigned char marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

const size_t kBMPFileHeader = 14;
const size_t kBMPCoreHeader = 12;
const size_t kTGAHeader = 18;

} // namespace

// The info header follows the file header; the old OS/2 one holds 16-bit sizes, the others
// signed 32-bit ones, a negative height meaning rows stored top down.
bool ReadBMPSize(const unsigned char* data, size_t size, uint64_t& width, uint64_t& height)
{
    if (size < kBMPFileHeader + kBMPCoreHeader)
        return false;
    const unsigned char* info = data + kBMPFileHeader;
    if (Little32(info) == kBMPCoreHeader)
    {
        width = Little16(info + 4);
        height = Little16(info + 6);
        return true;
    }
    width = uint64_t(std::llabs(int32_t(Little32(info + 4))));
    height = uint64_t(std::llabs(int32_t(Little32(info + 8))));
    return true;
}

// TGA has no signature: only a header of a known image type, colour map type and depth
// states a size.
bool ReadTGASize(const unsigned char* data, size_t size, uint64_t& width, uint64_t& height)
{
    if (size < kTGAHeader)
        return false;
    const unsigned char colorMapType = data[1], imageType = data[2], depth = data[16];
    const bool knownType =
        (imageType >= 1 && imageType <= 3) || (imageType >= 9 && imageType <= 11);
    const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if (colorMapType > 1 || !knownType || !knownDepth)
        return false;
    width = Little16(data + 12);
    height = Little16(data + 14);
    return true;
}

namespace
{

const size_t kBMPInfoHeader = 40;
// Compressions whose pixels take a known number of bytes: none and bit fields.
const uint32_t kBMPPlain = 0, kBMPBitFields = 3;

// Rows of a BMP are padded to whole 32-bit words.
uint64_t BMPPixelBytes(uint64_t width, uint64_t height, uint32_t bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4 * height;
}

} // namespace

bool BMPBytesSuffice(const unsigned char* data, size_t size)
{
    uint64_t width = 0, height = 0;
    if (!ReadBMPSize(data, size, width, height))
        return false;
    const unsigned char* info = data + kBMPFileHeader;
    const uint64_t infoSize = Little32(info);
    // The decoder reads a full info header of every kind but the old OS/2 one.
    if (infoSize != kBMPCoreHeader && infoSize < kBMPInfoHeader)
        return false;
    if (size < kBMPFileHeader + infoSize)
        return false;
    const bool core = infoSize == kBMPCoreHeader;
    const uint32_t bitsPerPixel = Little16(info + (core ? 10 : 14));
    const uint32_t compression = core ? kBMPPlain : Little32(info + 16);
    if (bitsPerPixel == 0 || bitsPerPixel > 32)
        return false;
    if (compression != kBMPPlain && compression != kBMPBitFields)
        return true;
    const uint64_t pixelsAt = Little32(data + 10);
    return pixelsAt + BMPPixelBytes(width, height, bitsPerPixel) <= size;
}

// The header, the image identifier and the colour map; then, for the uncompressed types,
// every pixel.
bool TGABytesSuffice(const unsigned char* data, size_t size)
{
    uint64_t width = 0, height = 0;
    if (!ReadTGASize(data, size, width, height))
        return false;
    const unsigned char imageType = data[2], depth = data[16];
    uint64_t need = kTGAHeader + data[0];
    if (data[1] == 1)
        need += uint64_t(Little16(data + 5)) * ((data[7] + 7) / 8);
    if (imageType <= 3)
        need += width * height * ((depth + 7) / 8);
    return need <= size;
}

// Walks the segments from the start-of-image marker: each is 0xFF, its marker and a
// big-endian length that counts itself; a frame header holds precision, height and width.
bool ReadJPEGSize(const unsigned char* data, size_t size, uint64_t& width, uint64_t& height)
{
    size_t at = 2;
    while (at + 4 <= size)
    {
        if (data[at] != 0xFF)
            return false;
        const unsigned char marker = data[at + 1];
        if (marker == 0xFF)
        {
            ++at;
            continue;
        }
        if (HasNoLength(marker))
        {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return false;
        const size_t length = Big16(data + at + 2);
        if (IsFrameMarker(marker))
        {
            if (length < 7 || at + 9 > size)
                return false;
            height = Big16(data + at + 5);
            width = Big16(data + at + 7);
            return true;
        }
        if (length < 2)
            return false;
        at += 2 + length;
    }
    return false;
}

} // namespace rendering
