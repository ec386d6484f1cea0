/*
 * Sets up the script-visible switches, labels and scales for drawing forces, as attributes of an
 * object named "Forces". Each of the nine force kinds has an on/off switch and a label text; all
 * nine switches start on, while "master" and "velocities" start off. Drawing of names starts on
 * and of values off. A change of "master" is passed to OnMasterChanged.
 */
#include "app/scene/ForceRenderingAttribs.h"

#include "util/Callback.h"

namespace app
{

namespace
{

script::AttribHandle<util::String> CreateText(script::ClassObject* owner, const char* name,
                                              const char* text)
{
    // The explicit util::String gives the template a string to deduce from; the bare pointer would
    // be deduced as a character pointer.
    return script::CreateAttrib(owner, name, util::String(text));
}

} // namespace

// The Reflected base is built before the members, so their initializers can already hand this
// object to CreateAttrib as the owner.
ForceRenderingAttribs::ForceRenderingAttribs()
    : Reflected("unnamed", util::WeakPtr<script::ClassObject>()),
      m_master(script::CreateAttrib(this, "master", false)),
      m_velocities(script::CreateAttrib(this, "velocities", false)),
      m_drawNames(script::CreateAttrib(this, "drawNames", true)),
      m_drawValues(script::CreateAttrib(this, "drawValues", false)),
      m_forceScale(script::CreateAttrib(this, "forceScale", 1.0f)),
      m_velScale(script::CreateAttrib(this, "velScale", 1.0f)),
      m_gravity(script::CreateAttrib(this, "gravity", true)),
      m_attraction(script::CreateAttrib(this, "attraction", true)),
      m_spring(script::CreateAttrib(this, "spring", true)),
      m_hinge(script::CreateAttrib(this, "hinge", true)),
      m_normal(script::CreateAttrib(this, "normal", true)),
      m_friction(script::CreateAttrib(this, "friction", true)),
      m_airFriction(script::CreateAttrib(this, "airFriction", true)),
      m_airBuoyancy(script::CreateAttrib(this, "airBuoyancy", true)),
      m_external(script::CreateAttrib(this, "external", true)),
      m_gravityText(CreateText(this, "gravityText", "mg")),
      m_attractionText(CreateText(this, "attractionText", "A")),
      m_springText(CreateText(this, "springText", "-kx-bv")),
      m_hingeText(CreateText(this, "hingeText", "H")),
      m_normalText(CreateText(this, "normalText", "N")),
      m_frictionText(CreateText(this, "frictionText", "T")),
      m_airFrictionText(CreateText(this, "airFrictionText", "-fv")),
      m_airBuoyancyText(CreateText(this, "airBuoyancyText", "-adg")),
      m_externalText(CreateText(this, "externalText", "ext")),
      m_frictionProjection(script::CreateAttrib(this, "frictionProjection", true)),
      m_contactCombinationDistance(script::CreateAttrib(this, "contactCombinationDistance", 0.4f))
{
    SetReflectedName("Forces");
    // Added once the attributes exist, so the starting value given to "master" above does not
    // reach the handler through this callback.
    m_master->AddCallback(util::MakeCallback(&ForceRenderingAttribs::OnMasterChanged, this));
}

ForceRenderingAttribs::~ForceRenderingAttribs() = default;

} // namespace app
