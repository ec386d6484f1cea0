#pragma once

#include "gui/components/Checkbox.h"

#include <vector>

namespace script
{
template <class T> class TAttrib;
}

namespace gui
{

// A check box bound to the same bool attribute of several objects: on or off while they all
// agree, mixed otherwise or without any. A new state is written into all of them. It keeps the
// attributes alive.
class MultiAttribCheckbox : public Checkbox
{
public:
    using AttribList = std::vector<util::SharedPtr<script::TAttrib<bool>>>;

    // The middle click sets the default of the first attribute that has one.
    MultiAttribCheckbox(const util::String& text, const AttribList& attribs);
    ~MultiAttribCheckbox() override;

    void ApplyState(int state) override;
    void OnAttribChanged();

private:
    int CommonState() const;

    AttribList m_attribs;
    // While the check box writes its state, their change callbacks are its own echo.
    bool m_updating;
};

} // namespace gui
