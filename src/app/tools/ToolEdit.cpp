/*
 * Brackets a change of the scene: the constructor takes a snapshot, and the destructor restores it
 * unless Record has run.
 */
#include "app/tools/ToolEdit.h"

#include "app/undo/Undoer.h"
#include "util/Assert.h"

namespace app
{

ToolEdit::ToolEdit() : m_before(new Snapshot), m_recorded(false) {}

ToolEdit::~ToolEdit()
{
    if (!m_recorded)
        PutBack(*m_before);
}

void ToolEdit::Record(const util::String& key)
{
    Undoer::GetInstance()->PushSnapshot(m_before, key);
    // Set after the push, so that an edit whose push throws is still put back.
    m_recorded = true;
}

void PutBack(Snapshot& before)
{
    // The destructor calls this, and an exception leaving a destructor would end the program.
    try
    {
        before.Restore();
    }
    catch (const std::exception& e)
    {
        util::ReportSwallowed(e, WHERE);
    }
    catch (...)
    {
        util::ReportUnknownSwallowed(WHERE);
    }
}

} // namespace app
