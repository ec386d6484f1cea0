#include "physics/PositiveAttrib.h"

#include "logging/Log.h"
#include "script/ClassObject.h"
#include "util/LexCast.h"

namespace physics
{

namespace
{

class PositiveAttrib : public script::Attrib<math::real>
{
public:
    PositiveAttrib(const util::String& name, math::real defaultValue, const util::String& reason)
        : script::Attrib<math::real>(name, defaultValue), m_reason(reason)
    {
    }

    using script::Attrib<math::real>::SetValue;
    void SetValue(const math::real& value) override
    {
        if (value > 0 && math::IsFinite(value))
        {
            script::Attrib<math::real>::SetValue(value);
            return;
        }
        logging::Log(logging::LOG_WARNING,
                     "Refused " + GetName() + " = " + util::ToString(value) + ": " + m_reason);
        // Puts the script value back to the one in use.
        script::AbstractAttrib::SetValue(script::ToObject(GetValue()));
    }

private:
    util::String m_reason;
};

} // namespace

script::AttribHandle<math::real> CreatePositiveAttrib(script::ClassObject* owner,
                                                      const util::String& name,
                                                      math::real defaultValue,
                                                      const util::String& reason)
{
    const script::AttribHandle<math::real> handle(script::AttribHandle<math::real>::AttribPtr(
        new PositiveAttrib(name, defaultValue, reason)));
    owner->AddVariable(script::VariablePtr(handle.GetPtr()));
    return handle;
}

} // namespace physics
