#pragma once

#include "script/Reflected.h"
#include "script/TypedAttributes.h"
#include "util/Singleton.h"

namespace app
{

// "Defaults": the values new entities start with.
class Defaults : public script::Reflected, public util::Singleton<Defaults>
{
public:
    Defaults();
    ~Defaults() override;

    // "borders": whether new shapes draw their outline.
    bool GetBorders() const { return m_borders.Get(); }
    // "glueToWorld": whether the tools fix new shapes and imported Vexolets to the world.
    bool GetGlueToWorld() const { return m_glueToWorld.Get(); }

private:
    script::AttribHandle<bool> m_borders;
    script::AttribHandle<bool> m_glueToWorld;
};

} // namespace app
