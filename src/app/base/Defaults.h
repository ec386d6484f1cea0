#pragma once

#include "script/Reflected.h"
#include "script/TypedAttributes.h"
#include "util/Singleton.h"

namespace app
{

// "Defaults": the values new entities start with, read when one is made.
class Defaults : public script::Reflected, public util::Singleton<Defaults>
{
public:
    Defaults();
    ~Defaults() override;

    // "glueToWorld": whether the tools fix new shapes and imported Vexolets to the world.
    bool GetGlueToWorld() const { return m_glueToWorld.Get(); }
    // "borders": whether new geometry entities draw their outline; those that exist keep
    // theirs.
    bool GetBorders() const { return m_borders.Get(); }

private:
    script::AttribHandle<bool> m_glueToWorld;
    script::AttribHandle<bool> m_borders;
};

} // namespace app
