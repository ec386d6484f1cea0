/*
 * Makes script attributes that refuse values above a ceiling. A script assignment is converted by
 * the base class and reaches the native setter, which throws Refusal before storing; the script
 * setter catches it, restores the script value and reports a script error. The factory functions
 * create the attribute, add it to its owner and return a handle.
 */
#include "physics/CountAttrib.h"

#include "script/ClassObject.h"
#include "script/Settings.h"
#include "script/TypedAttributes.h"
#include "util/Assert.h"
#include "util/LexCast.h"

#include <stdexcept>

namespace physics
{

namespace
{

bool Exceeds(int value, int ceiling)
{
    // The ceiling itself is allowed: with 10000, only 10001 and up are refused. Negative values
    // pass.
    return value > ceiling;
}

bool Exceeds(const math::Vec2i& value, int ceiling)
{
    // One side too large is enough, so (5, 5000) fails a ceiling of 4096.
    return value.x > ceiling || value.y > ceiling;
}

util::String Text(int value)
{
    return util::ToString(value);
}

util::String Text(const math::Vec2i& value)
{
    return "[" + util::ToString(value.x) + ", " + util::ToString(value.y) + "]";
}

// Passes the refusal from the native setter to the script assignment around it: the typed
// attribute's conversion takes every bad-data exception for a value of the wrong type.
class Refusal : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

template <class T> class CountAttrib : public script::Attrib<T>
{
public:
    // The default goes straight to the base class and is not checked against the ceiling.
    CountAttrib(const util::String& name, const T& defaultValue, int ceiling)
        : script::Attrib<T>(name, defaultValue), m_ceiling(ceiling)
    {
    }

    using script::Attrib<T>::SetValue;
    void SetValue(const script::ObjectPtr& value) override
    {
        try
        {
            script::Attrib<T>::SetValue(value);
        }
        catch (const Refusal& refusal)
        {
            // Puts the script value back to the one in use.
            script::AbstractAttrib::SetValue(script::ToObject(this->GetValue()));
            THROW(script::ScriptException, refusal.what());
        }
    }
    void SetValue(const T& value) override
    {
        // Native callers get the Refusal itself; only the script setter turns it into a
        // ScriptException.
        if (Exceeds(value, m_ceiling))
            throw Refusal("Refused " + this->GetName() + " = " + Text(value) +
                          ": it may be at most " + util::ToString(m_ceiling));
        script::Attrib<T>::SetValue(value);
    }

private:
    const int m_ceiling;
};

template <class T>
script::AttribHandle<T> AddAttrib(script::ClassObject* owner, const util::String& name,
                                  const T& defaultValue, int ceiling)
{
    CODE_ASSERT(owner);
    const script::AttribHandle<T> handle(typename script::AttribHandle<T>::AttribPtr(
        new CountAttrib<T>(name, defaultValue, ceiling)));
    owner->AddVariable(script::VariablePtr(handle.GetPtr()));
    return handle;
}

} // namespace

script::AttribHandle<int> CreateCountAttrib(script::ClassObject* owner, const util::String& name,
                                            int defaultValue, int ceiling)
{
    return AddAttrib(owner, name, defaultValue, ceiling);
}

script::AttribHandle<math::Vec2i> CreateCountAttrib(script::ClassObject* owner,
                                                    const util::String& name,
                                                    const math::Vec2i& defaultValue, int ceiling)
{
    return AddAttrib(owner, name, defaultValue, ceiling);
}

} // namespace physics
