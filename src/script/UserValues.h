#pragma once

#include "util/Pointee.h"

namespace script
{

// While one lives, variables write only what the user set: what scene code set writes the
// user's value from before it (a variable scene code made writes nothing), and a function
// made by scene code is never written. The configuration is written so, since the next start
// runs it as the user's own code.
class UserValuesOnly
{
public:
    UserValuesOnly();
    ~UserValuesOnly();
    UserValuesOnly(const UserValuesOnly&) = delete;
    UserValuesOnly& operator=(const UserValuesOnly&) = delete;

    static bool IsActive();

private:
    const bool m_outer;
};

// While one lives, values set come from the native side of a setting, not from script code.
// A change the program made there is the program's own, even inside scene code (a scene load
// polls the native settings too); the echo of a script assignment keeps whoever set it.
class NativeValue
{
public:
    explicit NativeValue(bool echo);
    ~NativeValue();
    NativeValue(const NativeValue&) = delete;
    NativeValue& operator=(const NativeValue&) = delete;

private:
    const int m_outer;
};

class Variable;
class Object;

// The value the user gave the variable: the one from before scene code set it, else the
// variable's own. A budget reads its setting so, since a scene may set it too.
const util::SharedPtr<Object>& UserValueOf(const Variable& variable);

} // namespace script
