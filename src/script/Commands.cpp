/*
 * Wraps native functions and values as script objects and puts them into an object's own scope. A
 * void function is first wrapped in a lambda over the matching CallVoid adapter, then registered
 * like a command that returns a value. Strings and floats bypass the commands and become plain
 * members through PublishValue.
 */
#include "script/Commands.h"

#include <cstdint>

namespace script
{

ObjectPtr ToObject(const size_t& value)
{
    // Going through uint32_t drops the high bits first: 4294967301 gives 5, while 4294967295 gives
    // -1.
    return ObjectPtr(new Value<int>(static_cast<int>(static_cast<uint32_t>(value))));
}

ObjectPtr CallVoid(const std::function<void()>& function)
{
    // The Void is made only once the function has returned, so an exception passes through with no
    // result.
    function();
    return ObjectPtr(new Void());
}

ObjectPtr CallVoid1(const std::function<void(const ObjectPtr&, const Settings&)>& function,
                    const ObjectPtr& arg, const Settings& settings)
{
    function(arg, settings);
    return ObjectPtr(new Void());
}

ObjectPtr
CallVoid2(const std::function<void(const ObjectPtr&, const ObjectPtr&, const Settings&)>& function,
          const ObjectPtr& arg1, const ObjectPtr& arg2, const Settings& settings)
{
    function(arg1, arg2, settings);
    return ObjectPtr(new Void());
}

ObjectPtr CallBoolFunction(const std::function<bool(bool)>& function, const ObjectPtr& arg)
{
    return ObjectPtr(new Value<bool>(function(ObjectToValue<bool>(arg))));
}

void Reflected::AddCmd(const util::String& name, const IntrinsicCmd::Callable& callable)
{
    ClassObject::AddCmd(*this, name, callable);
}

void Reflected::AddCmd1(const util::String& name, const IntrinsicCmd1::Callable& callable)
{
    ClassObject::AddCmd1(*this, name, callable);
}

void Reflected::AddCmd2(const util::String& name, const IntrinsicCmd2::Callable& callable)
{
    ClassObject::AddCmd2(*this, name, callable);
}

void Reflected::AddVoidCmd(const util::String& name, const std::function<void()>& function)
{
    // The lambda copies the function, so the command does not depend on the caller's argument
    // staying alive.
    AddCmd(name, [function] { return CallVoid(function); });
}

void Reflected::AddVoidCmd1(const util::String& name,
                            const std::function<void(const ObjectPtr&, const Settings&)>& function)
{
    AddCmd1(name, [function](const ObjectPtr& arg, const Settings& settings)
            { return CallVoid1(function, arg, settings); });
}

void Reflected::AddVoidCmd2(
    const util::String& name,
    const std::function<void(const ObjectPtr&, const ObjectPtr&, const Settings&)>& function)
{
    AddCmd2(name, [function](const ObjectPtr& arg1, const ObjectPtr& arg2, const Settings& settings)
            { return CallVoid2(function, arg1, arg2, settings); });
}

void Reflected::AddStringCmd(const util::String& name,
                             const std::function<void(const util::String&)>& function)
{
    // The argument is converted anew at each call, before the function runs; the settings are
    // dropped.
    AddVoidCmd1(name, [function](const ObjectPtr& arg, const Settings&)
                { function(ObjectToValue<util::String>(arg)); });
}

namespace
{
// Looks in the object itself, not along its owners, so a member of the same name further up is
// left alone. An existing variable is updated in place without the IsConstant test that script
// assignments make. Names ignore case, so publishing "Speed" and then "speed" sets one member.
void PublishValue(Reflected& object, const util::String& name, const ObjectPtr& value)
{
    if (const VariablePtr var = object.FindVariable(name))
        var->SetValue(value);
    else
        object.AddVariable(VariablePtr(new Variable(name, value, true)));
}
} // namespace

void Reflected::SetMember(const util::String& name, const util::String& value)
{
    PublishValue(*this, name, ObjectPtr(new Value<std::string>(value)));
}

void Reflected::SetMember(const util::String& name, float value)
{
    // A new Value replaces the old one, so whoever kept the earlier object still reads the earlier
    // number.
    PublishValue(*this, name, ObjectPtr(new Value<float>(value)));
}

} // namespace script
