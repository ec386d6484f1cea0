/*
 * Creates six script attributes on the object under construction, each with its default value,
 * then replaces the name "unnamed" that the base constructor was given with "Forces".
 */
#include "app/ForceRenderingAttribs.h"

namespace app
{

ForceRenderingAttribs::ForceRenderingAttribs()
    : Reflected("unnamed", util::WeakPtr<script::ClassObject>()),
      m_normal(script::CreateAttrib(this, "normal", true)),
      m_friction(script::CreateAttrib(this, "friction", true)),
      m_normalText(script::CreateAttrib(this, "normalText", util::String("N"))),
      m_frictionText(script::CreateAttrib(this, "frictionText", util::String("T"))),
      m_frictionProjection(script::CreateAttrib(this, "frictionProjection", true)),
      m_contactCombinationDistance(script::CreateAttrib(this, "contactCombinationDistance", 0.4f))
{
    SetReflectedName("Forces");
}

ForceRenderingAttribs::~ForceRenderingAttribs() = default;

} // namespace app
