#include "app/Background.h"

namespace app
{

Background::Background()
    : Reflected("unnamed", util::WeakPtr<script::ClassObject>()),
      m_skyColor(script::CreateAttrib(this, "skyColor", math::Vec4(0.3f, 0.4f, 1, 1))),
      m_cloudOpacity(script::CreateAttrib(this, "cloudOpacity", 0.9f)),
      m_drawClouds(script::CreateAttrib(this, "drawClouds", true))
{
    SetReflectedName("Background");
}

Background::~Background() = default;

} // namespace app
