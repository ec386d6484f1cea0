/*
 * Keeps an image, an alpha choice and a file name until run hands them to PNGManager, whose
 * exceptions pass through.
 */
#include "rendering/PNGSaver.h"

#include "rendering/PNGManager.h"

namespace rendering
{

PNGSaver::PNGSaver(const ImageRGBA32Ptr& image, bool alpha, const util::String& fileName)
    : m_image(image), m_alpha(alpha), m_fileName(fileName)
{
}

PNGSaver::~PNGSaver() = default;

void PNGSaver::run()
{
    PNGManager::GetInstance()->SaveImage(m_image, m_alpha, m_fileName);
}

} // namespace rendering
