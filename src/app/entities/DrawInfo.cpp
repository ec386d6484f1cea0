/*
 * Samples pixel size, shader switch and sky contrast once, so that all drawings given the same
 * object use equal values.
 */
#include "app/entities/DrawInfo.h"

#include "app/base/Shell.h"
#include "rendering/ShaderManager.h"
#include "util/Color.h"

namespace app
{

DrawInfo::DrawInfo()
    : pixelSize(GetShell().GetPixelSize()), useShaders(rendering::ShaderManager::s_shadersOn)
{
    const math::Vec4 sky = GetShell().GetSkyColor();
    contrastColor = util::GetContrastColor(math::Vec3(sky.x, sky.y, sky.z));
}

} // namespace app
