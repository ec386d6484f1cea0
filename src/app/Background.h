#pragma once

#include "math/Vector4.h"
#include "script/Reflected.h"
#include "script/TypedAttributes.h"

namespace app
{

// "Background" under "App": the sky behind the scene. Entities read its colour for their
// tints and for the colour that stands out against it.
class Background : public script::Reflected
{
public:
    Background();
    ~Background() override;

    math::Vec4 GetSkyColor() const { return m_skyColor.Get(); }
    // "cloudOpacity": the alpha the clouds are drawn with.
    math::real GetCloudOpacity() const { return m_cloudOpacity.Get(); }
    bool GetDrawClouds() const { return m_drawClouds.Get(); }
    // Fills the area from (0, 0) to its size, in GUI units, with the sky.
    void Draw(const math::Vec2& size) const;

private:
    script::AttribHandle<math::Vec4> m_skyColor;
    script::AttribHandle<float> m_cloudOpacity;
    script::AttribHandle<bool> m_drawClouds;
};

using BackgroundPtr = util::SharedPtr<Background>;

} // namespace app
