#include "app/widgets/AttribTextfield.h"

#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "script/TypedAttributes.h"

#include <algorithm>

namespace app
{

AttribTextfield::AttribTextfield(const AttribList& attribs, const char* undoName, bool live)
    : gui::TextBox(""), m_updating(false), m_attribs(attribs), m_undoName(undoName)
{
    SetSize(math::Vec2(64, 0));
    UpdateText();
    for (const util::SharedPtr<script::TAttrib<util::String>>& attrib : m_attribs)
        attrib->AddCallback(util::MakeCallback(&AttribTextfield::UpdateText, this));
    if (live)
        m_text->m_changeCallbacks.Add(util::MakeCallback(&AttribTextfield::OnTextChanged, this));
    else
        AddChangeCallback(util::MakeCallback(&AttribTextfield::Commit, this));
}

// Ended here, while the whole field still exists, so that the edit-end commit can run.
AttribTextfield::~AttribTextfield()
{
    SetEditing(false);
}

void AttribTextfield::UpdateText()
{
    if (m_updating)
        return;
    util::String shown = "[empty]";
    if (!m_attribs.empty())
    {
        std::vector<util::String> values;
        values.reserve(m_attribs.size());
        for (const util::SharedPtr<script::TAttrib<util::String>>& attrib : m_attribs)
            values.push_back(attrib->GetValue());
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        shown = values.front();
        for (size_t i = 1; i < values.size(); ++i)
            shown += ", " + values[i];
    }
    m_known = shown;
    // The text notifies even for an equal empty string.
    if (shown != GetText())
        SetText(shown);
}

// Restored, not cleared: a commit may run inside another, and a failing setter must not leave
// the field deaf to its attributes.
void AttribTextfield::Commit()
{
    struct Restore
    {
        bool& flag;
        const bool old;
        ~Restore() { flag = old; }
    } restore{m_updating, m_updating};
    m_updating = true;
    const util::String text = GetText();
    m_known = text;
    SnapshotPtr before;
    if (m_undoName)
        before = SnapshotPtr(new Snapshot);
    for (const util::SharedPtr<script::TAttrib<util::String>>& attrib : m_attribs)
        attrib->Set(text);
    if (m_undoName)
        Undoer::GetInstance()->PushSnapshot(before, m_undoName);
}

void AttribTextfield::OnTextChanged()
{
    if (GetText() != m_known)
        Commit();
}

} // namespace app
