#pragma once

#include "script/Objects.h"
#include "script/Reflected.h"
#include "script/ValueConversions.h"

#include <cstddef>
#include <functional>

namespace script
{

// A count as a script integer (its low 32 bits).
ObjectPtr ToObject(const size_t& value);

// Adapters that let native functions serve as commands.
// Each void adapter yields a fresh Void: two calls never share one.
ObjectPtr CallVoid(const std::function<void()>& function);
ObjectPtr CallVoid1(const std::function<void(const ObjectPtr&, const Settings&)>& function,
                    const ObjectPtr& arg, const Settings& settings);
ObjectPtr
CallVoid2(const std::function<void(const ObjectPtr&, const ObjectPtr&, const Settings&)>& function,
          const ObjectPtr& arg1, const ObjectPtr& arg2, const Settings& settings);
// The argument must be a bool; the result is a new one.
ObjectPtr CallBoolFunction(const std::function<bool(bool)>& function, const ObjectPtr& arg);

// The member commands hold a plain pointer to the object: they live in its own scope and
// die with it, so a reference would only make a cycle.

template <class C> C* Reflected::CastForMemberCmd()
{
    C* ptr = dynamic_cast<C*>(this);
    CODE_ASSERT(ptr);
    return ptr;
}

template <class C> void Reflected::AddMemberCmd(const util::String& name, void (C::*method)())
{
    C* object = CastForMemberCmd<C>();
    AddVoidCmd(name, [object, method] { (object->*method)(); });
}

template <class C, class R> void Reflected::AddMemberCmd(const util::String& name, R (C::*method)())
{
    C* object = CastForMemberCmd<C>();
    AddCmd(name, [object, method] { return ToObject((object->*method)()); });
}

template <class C, class R>
void Reflected::AddMemberCmd(const util::String& name, R (C::*method)() const)
{
    C* object = CastForMemberCmd<C>();
    AddCmd(name, [object, method] { return ToObject((object->*method)()); });
}

template <class C, class Arg>
void Reflected::AddMemberCmd1(const util::String& name, ObjectPtr (C::*method)(const Arg&))
{
    C* object = CastForMemberCmd<C>();
    AddCmd1(name, [object, method](const ObjectPtr& arg, const Settings&)
            { return (object->*method)(ObjectToValue<Arg>(arg)); });
}

template <class C, class Arg>
void Reflected::AddMemberVoidCmd1(const util::String& name, void (C::*method)(const Arg&))
{
    C* object = CastForMemberCmd<C>();
    AddVoidCmd1(name, [object, method](const ObjectPtr& arg, const Settings&)
                { (object->*method)(ObjectToValue<Arg>(arg)); });
}

} // namespace script
