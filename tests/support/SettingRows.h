#pragma once

#include "script/Attributes.h"
#include "script/ClassObject.h"

#include <functional>
#include <iterator>
#include <set>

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

// The names of an object's attributes (its settings), and those of a table's rows: the two
// sets are equal when the table has every setting and no other.
inline std::set<util::String> AttributeNames(const script::ClassObject& object)
{
    std::set<util::String> names;
    for (const script::VariablePtr& variable : object.GetVariables())
        if (dynamic_cast<const script::AbstractAttrib*>(variable.Get()))
            names.insert(variable->GetName());
    return names;
}

template <size_t N> std::set<util::String> RowNames(const SettingRow (&rows)[N])
{
    std::set<util::String> names;
    for (const SettingRow& row : rows)
        names.insert(row.name);
    return names;
}

} // namespace testsupport
