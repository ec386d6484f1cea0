/*
 * Makes numeric settings that refuse values outside their range. Both public functions build the
 * same attribute class, differing only in whether 0 passes, and register it with the owner; a
 * later SetValue then either stores the value or logs the reason and restores the script side.
 */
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
    // The default goes straight to the base class without the range check, so callers must pass a
    // valid one.
    PositiveAttrib(const util::String& name, math::real defaultValue, const util::String& reason,
                   bool zeroAllowed)
        : script::Attrib<math::real>(name, defaultValue), m_reason(reason),
          m_zeroAllowed(zeroAllowed)
    {
    }

    using script::Attrib<math::real>::SetValue;
    void SetValue(const math::real& value) override
    {
        // A value that is not a number fails both comparisons, and infinity fails the last test.
        if ((value > 0 || (m_zeroAllowed && value == 0)) && math::IsFinite(value))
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
    bool m_zeroAllowed;
};

script::AttribHandle<math::real> AddAttrib(script::ClassObject* owner, PositiveAttrib* attribute)
{
    // The handle takes the raw pointer first, and the owner's pointer is then made from the
    // handle's, so the two refer to one attribute.
    const script::AttribHandle<math::real> handle(
        (script::AttribHandle<math::real>::AttribPtr(attribute)));
    owner->AddVariable(script::VariablePtr(handle.GetPtr()));
    return handle;
}

} // namespace

script::AttribHandle<math::real> CreatePositiveAttrib(script::ClassObject* owner,
                                                      const util::String& name,
                                                      math::real defaultValue,
                                                      const util::String& reason)
{
    return AddAttrib(owner, new PositiveAttrib(name, defaultValue, reason, false));
}

script::AttribHandle<math::real> CreateNonNegativeAttrib(script::ClassObject* owner,
                                                         const util::String& name,
                                                         math::real defaultValue,
                                                         const util::String& reason)
{
    return AddAttrib(owner, new PositiveAttrib(name, defaultValue, reason, true));
}

} // namespace physics
