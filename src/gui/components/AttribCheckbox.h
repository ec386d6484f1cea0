#pragma once

#include "gui/components/Checkbox.h"

namespace script
{
template <class T> class TAttrib;
}

namespace gui
{

// A check box bound to one bool attribute both ways. It keeps the attribute alive.
class AttribCheckbox : public Checkbox
{
public:
    AttribCheckbox(const util::String& text, const util::SharedPtr<script::TAttrib<bool>>& attrib);
    ~AttribCheckbox() override;

    // The click callbacks run before the attribute is written.
    void Click() override;
    void OnAttribChanged();

private:
    util::SharedPtr<script::TAttrib<bool>> m_attrib;
};

} // namespace gui
