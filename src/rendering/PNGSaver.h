#pragma once

#include "rendering/Image.h"
#include "threads/ThreadPool.h"

namespace rendering
{

// A work item that writes an image as a PNG file.
class PNGSaver : public threads::Work
{
public:
    PNGSaver(const ImageRGBA32Ptr& image, bool alpha, const util::String& fileName);
    ~PNGSaver() override;

    void run() override;

private:
    ImageRGBA32Ptr m_image;
    bool m_alpha;
    util::String m_fileName;
};

} // namespace rendering
