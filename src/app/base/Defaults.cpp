/*
 * Creates the two attributes with their first values: new shapes are not glued, and borders are
 * drawn.
 */
#include "app/base/Defaults.h"

namespace app
{

Defaults::Defaults()
    : Reflected("unnamed", util::WeakPtr<script::ClassObject>()),
      m_glueToWorld(script::CreateAttrib(this, "glueToWorld", false)),
      m_borders(script::CreateAttrib(this, "borders", true))
{
    SetReflectedName("Defaults");
    ReleaseAtExit();
}

Defaults::~Defaults() = default;

} // namespace app
