/*
 * Fills the area behind the scene with one flat colour and publishes, as script attributes, that
 * colour and the two cloud settings, which Draw here does not use.
 */
#include "app/Background.h"

#include "rendering/Renderer.h"
#include "util/Profiler.h"

namespace app
{

Background::Background()
    : gui::Component(gui::LayoutPtr()),
      m_skyColor(script::CreateAttrib(this, "skyColor", math::Vec4(0.3f, 0.4f, 1, 1))),
      m_cloudOpacity(script::CreateAttrib(this, "cloudOpacity", 0.9f)),
      m_drawClouds(script::CreateAttrib(this, "drawClouds", true))
{
    SetReflectedName("Background");
    SetFillParent(true);
    // Below the component default: sorted first among its siblings.
    SetPriority(GetPriority() - 1);
}

Background::~Background() = default;

void Background::Draw(const math::Vec2& size) const
{
    const util::ProfileScope scope("Draw sky color");
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    // Puts the renderer's colour back when Draw returns, so what is drawn next does not inherit
    // the sky's.
    const rendering::KeepColor color;
    renderer.SetColor(m_skyColor.Get());
    renderer.DrawRect(0, 0, size.x, size.y);
}

} // namespace app
