#pragma once

#include "gui/components/TextBox.h"
#include "util/String.h"

#include <vector>

namespace script
{
template <class T> class TAttrib;
}

namespace app
{

// An editable text box over the same text attribute of several objects. It shows their
// distinct values, sorted and joined with ", " ("[empty]" without any), and writes its whole
// text into every one of them: a live field after each edit, another one on Enter and when
// editing ends. With an undo name each write is one undo step of that name.
class AttribTextfield : public gui::TextBox
{
public:
    using AttribList = std::vector<util::SharedPtr<script::TAttrib<util::String>>>;

    // The undo name must outlive the field (callers pass literals); null records no step.
    AttribTextfield(const AttribList& attribs, const char* undoName, bool live);
    ~AttribTextfield() override;

    void UpdateText();
    void Commit();

private:
    // A live field writes what the user changed, not its own refreshes nor a mere re-wrap.
    void OnTextChanged();

    bool m_updating;
    AttribList m_attribs;
    const char* m_undoName;
    // The text last shown or written.
    util::String m_known;
};

} // namespace app
