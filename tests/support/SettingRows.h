#pragma once

#include "script/Attributes.h"

#include <functional>

namespace testsupport
{

// A row of a settings table: the attribute's name and a test of its type and default.
struct SettingRow
{
    const char* name;
    std::function<bool(const script::Variable*)> matches;
};

// Matches a typed attribute of T whose value and default are both the given value.
template <class T> std::function<bool(const script::Variable*)> Default(const T& value)
{
    return [value](const script::Variable* variable)
    {
        const auto* attrib = dynamic_cast<const script::TAttrib<T>*>(variable);
        return attrib && attrib->HasDefaultValue() && attrib->GetDefaultValue() == value &&
               attrib->GetValue() == value;
    };
}

} // namespace testsupport
