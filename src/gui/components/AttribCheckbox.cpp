/*
 * Keeps a check box and a bool attribute in step: the attribute sets the state at construction and
 * on each change, and a click writes the state back.
 */
#include "gui/components/AttribCheckbox.h"

#include "script/TypedAttributes.h"

namespace gui
{

AttribCheckbox::AttribCheckbox(const util::String& text,
                               const util::SharedPtr<script::TAttrib<bool>>& attrib)
    : Checkbox(text), m_attrib(attrib)
{
    SetState(m_attrib->GetValue() ? On : Off);
    m_attrib->AddCallback(util::MakeCallback(&AttribCheckbox::OnAttribChanged, this));
}

AttribCheckbox::~AttribCheckbox() = default;

void AttribCheckbox::Click()
{
    // SetState's own hold ends before m_attrib is used, so this one lasts through the write.
    const util::LockPtr<AbstractButton> hold(util::WeakPtr<AbstractButton>(this));
    Checkbox::Click();
    m_attrib->Set(GetState() == On);
}

// The check box's own write finds the state already matching.
void AttribCheckbox::OnAttribChanged()
{
    SetState(m_attrib->GetValue() ? On : Off);
}

} // namespace gui
