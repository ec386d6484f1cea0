/*
 * Counts the writes a control makes to its attributes, so that a test can tell a value that was
 * set again from one left alone. Tests build lists of shared attributes, hand them over as base
 * pointers and later read values and counts from the same objects.
 */
#pragma once

#include "script/TypedAttributes.h"

#include <vector>

namespace apptest
{

// An attribute that counts the values stored in it; without a default unless one is given.
template <class T> class CountedAttrib : public script::Attrib<T>
{
public:
    explicit CountedAttrib(const T& value) : script::Attrib<T>("counted")
    {
        // The qualified call skips the counting override, so the initial value leaves sets at 0.
        script::Attrib<T>::SetValue(value);
    }
    CountedAttrib(const T& value, const T& defaultValue) : CountedAttrib(value)
    {
        this->SetDefaultValue(defaultValue);
    }
    using script::Attrib<T>::SetValue;
    void SetValue(const T& value) override
    {
        ++sets;
        script::Attrib<T>::SetValue(value);
    }

    int sets = 0;
};

// The counted attributes as a control takes them.
template <class T>
std::vector<util::SharedPtr<script::TAttrib<T>>>
AttribListOf(const std::vector<util::SharedPtr<CountedAttrib<T>>>& counted)
{
    // The pointers are converted one by one but still share the attributes, so later writes show
    // up in the counts.
    return std::vector<util::SharedPtr<script::TAttrib<T>>>(counted.begin(), counted.end());
}

template <class T>
std::vector<T> ValuesOf(const std::vector<util::SharedPtr<CountedAttrib<T>>>& counted)
{
    std::vector<T> values;
    for (const util::SharedPtr<CountedAttrib<T>>& attrib : counted)
        values.push_back(attrib->Get());
    return values;
}

template <class T>
std::vector<int> SetsOf(const std::vector<util::SharedPtr<CountedAttrib<T>>>& counted)
{
    std::vector<int> sets;
    for (const util::SharedPtr<CountedAttrib<T>>& attrib : counted)
        sets.push_back(attrib->sets);
    return sets;
}

} // namespace apptest
