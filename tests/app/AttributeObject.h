#pragma once

#include "script/Reflected.h"
#include "script/TypedAttributes.h"

namespace apptest
{

// A published object with the int attributes "n" and "tick", as the system's services have
// their settings.
class AttributeObject : public script::Reflected
{
public:
    explicit AttributeObject(const util::String& name)
        : Reflected(name, util::WeakPtr<script::ClassObject>())
    {
        m_n = script::Attrib<int>::Create(this, "n", 0);
        m_tick = script::Attrib<int>::Create(this, "tick", 0);
    }

private:
    script::AttribHandle<int> m_n;
    script::AttribHandle<int> m_tick;
};

} // namespace apptest
