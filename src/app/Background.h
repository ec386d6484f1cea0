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

private:
    script::AttribHandle<math::Vec4> m_skyColor;
};

using BackgroundPtr = util::SharedPtr<Background>;

} // namespace app
