#pragma once

#include "script/Reflected.h"
#include "script/TypedAttributes.h"

namespace app
{

// "Forces" under "App": what the contact force arrows show. A stand-in with the settings the
// arrows read; the application shell completes it.
class ForceRenderingAttribs : public script::Reflected
{
public:
    ForceRenderingAttribs();
    ~ForceRenderingAttribs() override;

    bool GetNormal() const { return m_normal.Get(); }
    bool GetFriction() const { return m_friction.Get(); }
    util::String GetNormalText() const { return m_normalText.Get(); }
    util::String GetFrictionText() const { return m_frictionText.Get(); }
    // Friction arrows along the summed friction of the pair, shared out by normal force.
    bool GetFrictionProjection() const { return m_frictionProjection.Get(); }
    // Contacts of one pair closer than this many screen centimetres become one arrow.
    math::real GetContactCombinationDistance() const { return m_contactCombinationDistance.Get(); }

private:
    script::AttribHandle<bool> m_normal;
    script::AttribHandle<bool> m_friction;
    script::AttribHandle<util::String> m_normalText;
    script::AttribHandle<util::String> m_frictionText;
    script::AttribHandle<bool> m_frictionProjection;
    script::AttribHandle<float> m_contactCombinationDistance;
};

using ForceRenderingAttribsPtr = util::SharedPtr<ForceRenderingAttribs>;

} // namespace app
