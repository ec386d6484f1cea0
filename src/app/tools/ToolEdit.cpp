#include "app/tools/ToolEdit.h"

#include "app/undo/Undoer.h"
#include "util/Assert.h"

namespace app
{

ToolEdit::ToolEdit() : m_before(new Snapshot), m_recorded(false) {}

// A restore that fails too is only noted: the failure that ended the edit is the one to
// report.
ToolEdit::~ToolEdit()
{
    if (m_recorded)
        return;
    try
    {
        m_before->Restore();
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

void ToolEdit::Record(const util::String& key)
{
    Undoer::GetInstance()->PushSnapshot(m_before, key);
    m_recorded = true;
}

} // namespace app
