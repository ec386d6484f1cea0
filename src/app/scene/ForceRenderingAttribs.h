#pragma once

#include "script/Reflected.h"
#include "script/TypedAttributes.h"

namespace app
{

// "Forces": how force and velocity arrows are drawn, and with which labels. Kept by its owner
// only, never published, so no script reaches it and it keeps its defaults.
class ForceRenderingAttribs : public script::Reflected
{
public:
    ForceRenderingAttribs();
    ~ForceRenderingAttribs() override;

    bool GetMaster() const { return m_master.Get(); }
    bool GetVelocities() const { return m_velocities.Get(); }
    bool GetDrawNames() const { return m_drawNames.Get(); }
    bool GetDrawValues() const { return m_drawValues.Get(); }
    math::real GetForceScale() const { return m_forceScale.Get(); }
    math::real GetVelScale() const { return m_velScale.Get(); }
    bool GetNormal() const { return m_normal.Get(); }
    bool GetFriction() const { return m_friction.Get(); }
    util::String GetNormalText() const { return m_normalText.Get(); }
    util::String GetFrictionText() const { return m_frictionText.Get(); }
    // Friction arrows along the summed friction of the pair, shared out by normal force.
    bool GetFrictionProjection() const { return m_frictionProjection.Get(); }
    // Contacts of one pair closer than this many screen centimetres become one arrow.
    math::real GetContactCombinationDistance() const { return m_contactCombinationDistance.Get(); }

private:
    // Nothing draws force arrows from the master switch yet.
    void OnMasterChanged() {}

    script::AttribHandle<bool> m_master;
    script::AttribHandle<bool> m_velocities;
    script::AttribHandle<bool> m_drawNames;
    script::AttribHandle<bool> m_drawValues;
    script::AttribHandle<float> m_forceScale;
    script::AttribHandle<float> m_velScale;
    script::AttribHandle<bool> m_gravity;
    script::AttribHandle<bool> m_attraction;
    script::AttribHandle<bool> m_spring;
    script::AttribHandle<bool> m_hinge;
    script::AttribHandle<bool> m_normal;
    script::AttribHandle<bool> m_friction;
    script::AttribHandle<bool> m_airFriction;
    script::AttribHandle<bool> m_airBuoyancy;
    script::AttribHandle<bool> m_external;
    script::AttribHandle<util::String> m_gravityText;
    script::AttribHandle<util::String> m_attractionText;
    script::AttribHandle<util::String> m_springText;
    script::AttribHandle<util::String> m_hingeText;
    script::AttribHandle<util::String> m_normalText;
    script::AttribHandle<util::String> m_frictionText;
    script::AttribHandle<util::String> m_airFrictionText;
    script::AttribHandle<util::String> m_airBuoyancyText;
    script::AttribHandle<util::String> m_externalText;
    script::AttribHandle<bool> m_frictionProjection;
    script::AttribHandle<float> m_contactCombinationDistance;
};

using ForceRenderingAttribsPtr = util::SharedPtr<ForceRenderingAttribs>;

} // namespace app
