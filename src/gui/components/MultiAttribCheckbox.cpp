/*
 * Keeps a check box and a list of bool attributes in step, both ways. ApplyState writes a new
 * state into the attributes with m_updating set, so that the callbacks of its own writes do
 * nothing, and reads the result back once at the end. A change from elsewhere comes in through
 * OnAttribChanged and takes the same reading, CommonState.
 */
#include "gui/components/MultiAttribCheckbox.h"

#include "script/TypedAttributes.h"
#include "util/ScopedFlag.h"

namespace gui
{

MultiAttribCheckbox::MultiAttribCheckbox(const util::String& text, const AttribList& attribs)
    : Checkbox(text), m_attribs(attribs), m_updating(false)
{
    SetState(CommonState());
    for (const util::SharedPtr<script::TAttrib<bool>>& attrib : m_attribs)
        if (attrib->HasDefaultValue())
        {
            m_middleClickState = attrib->GetDefaultValue();
            break;
        }
    for (const util::SharedPtr<script::TAttrib<bool>>& attrib : m_attribs)
        attrib->AddCallback(util::MakeCallback(&MultiAttribCheckbox::OnAttribChanged, this));
}

MultiAttribCheckbox::~MultiAttribCheckbox() = default;

// After writing, the state settles on what the attributes hold: one that kept its value, or
// none at all, leaves the box mixed.
void MultiAttribCheckbox::ApplyState(int state)
{
    if (state == GetState())
        return;
    Checkbox::ApplyState(state);
    // Mixed has no bool to write: outside a write the box falls back to what the attributes hold.
    if (state == Mixed)
    {
        if (m_updating)
            return;
    }
    else
    {
        const bool value = state == On;
        const util::ScopedFlag updating(m_updating);
        for (const util::SharedPtr<script::TAttrib<bool>>& attrib : m_attribs)
            attrib->Set(value);
    }
    SetState(CommonState());
}

void MultiAttribCheckbox::OnAttribChanged()
{
    if (!m_updating)
        SetState(CommonState());
}

int MultiAttribCheckbox::CommonState() const
{
    // Tested first, since front() needs an element.
    if (m_attribs.empty())
        return Mixed;
    const bool first = m_attribs.front()->GetValue();
    for (const util::SharedPtr<script::TAttrib<bool>>& attrib : m_attribs)
        if (attrib->GetValue() != first)
            return Mixed;
    return first ? On : Off;
}

} // namespace gui
