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

private:
    script::AttribHandle<bool> m_borders;
};

} // namespace app
