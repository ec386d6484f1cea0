#pragma once

#include "gui/Component.h"
#include "math/Vector4.h"
#include "script/TypedAttributes.h"

namespace app
{

// "Background" under "App": the sky behind the scene. Entities read its colour for their
// tints and for the colour that stands out against it. The application's first child, it
// fills the application beneath its siblings; the scene drawer draws it, not the GUI tree.
class Background : public gui::Component
{
public:
    Background();
    ~Background() override;

    using gui::Component::Draw;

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
