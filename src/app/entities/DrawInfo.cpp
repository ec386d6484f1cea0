#include "app/entities/DrawInfo.h"

#include "app/App.h"
#include "app/scene/Background.h"
#include "rendering/ShaderManager.h"
#include "util/Color.h"

namespace app
{

DrawInfo::DrawInfo()
    : pixelSize(App::GetInstance()->GetPixelSize()),
      useShaders(rendering::ShaderManager::s_shadersOn)
{
    const math::Vec4 sky = App::GetInstance()->GetBackground().GetSkyColor();
    contrastColor = util::GetContrastColor(math::Vec3(sky.x, sky.y, sky.z));
}

} // namespace app
