#pragma once

#include "rendering/Image.h"
#include "util/Exception.h"
#include "util/Singleton.h"
#include "util/VectorPOD.h"

#include <cstddef>

struct png_struct_def;

namespace rendering
{

class PNGException : public BadDataException
{
public:
    using BadDataException::BadDataException;
    ~PNGException() override;
};

// Encodes pixel buffers as PNG files in memory; it keeps no state, so calls are independent.
class PNGManager : public util::Pointee, public util::Singleton<PNGManager>
{
public:
    PNGManager();
    ~PNGManager() override;

    // Rows of width pixels, packed without padding, bottom row first; 4 bytes a pixel (red,
    // green, blue, alpha) with alpha, else 3. The encoded bytes are appended to out.
    void SavePNG(const void* pixels, int width, int height, bool alpha, util::VectorPOD<char>& out);
    // Without alpha the image's alpha bytes are dropped. File errors pass to the caller.
    void SaveImage(const ImageRGBA32Ptr& image, bool alpha, const util::String& fileName);

    // libpng's callbacks. They leave libpng only by its long jump, never by an exception.
    static void WriteData(png_struct_def* png, unsigned char* data, size_t length);
    static void FlushData(png_struct_def* png);
    static void OnError(png_struct_def* png, const char* message);
    static void OnWarning(png_struct_def* png, const char* message);
};

} // namespace rendering
