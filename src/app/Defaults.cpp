/*
 * Publishes two boolean attributes, outlines on and gluing to the world off at first, read through
 * inline getters.
 */
#include "app/Defaults.h"

namespace app
{

Defaults::Defaults()
    : Reflected("unnamed", util::WeakPtr<script::ClassObject>()),
      m_borders(script::CreateAttrib(this, "borders", true)),
      m_glueToWorld(script::CreateAttrib(this, "glueToWorld", false))
{
    SetReflectedName("Defaults");
    ReleaseAtExit();
}

Defaults::~Defaults() = default;

} // namespace app
