#include "app/undo/Undoer.h"

#include "app/base/Settings.h"
#include "app/undo/SnapshotRestorer.h"
#include "logging/Log.h"
#include "util/Assert.h"
#include "util/Callback.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace app
{

namespace
{

// What a failing step of one operation is logged with.
struct GuardTexts
{
    const char* signature;
    const char* onException;
    const char* onUnknown;
};

const GuardTexts kDoTexts = {"void app::Undoer::Do(app::ActionPtr)",
                             "Exception caught in Undoer::Do: ", "Unknown error in Undoer::Do"};
const GuardTexts kUndoTexts = {"void app::Undoer::Undo()", "Exception caught in Undoer::Undo: ",
                               "Unknown error in Undoer::Undo"};
const GuardTexts kRedoTexts = {"void app::Undoer::Redo()", "Exception caught in Undoer::Redo: ",
                               "Unknown error in Undoer::Redo"};

// Runs one operation of an action; whatever it throws is reported and logged, never passed on,
// so that the history stays in step with what the user did.
template <class Operation>
void Guarded(const GuardTexts& texts, long line, const Operation& operation)
{
    try
    {
        operation();
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, util::Where(__FILE__, line, texts.signature));
        logging::Log(logging::LOG_WARNING, texts.onException + util::String(e.what()));
    }
    catch (...)
    {
        util::ReportUnknownException(util::Where(__FILE__, line, texts.signature));
        logging::Log(logging::LOG_WARNING, texts.onUnknown);
    }
}

// The steps die after the stack is empty.
void ReleaseAll(ActionStack& stack)
{
    ActionStack dropped;
    dropped.swap(stack);
}

} // namespace

Undoer::Undoer()
{
    GetSettings().GetMaxUndoAttrib()->AddCallback(util::MakeCallback(&Undoer::Trim, this));
    GetSettings().GetMaxUndoMBAttrib()->AddCallback(util::MakeCallback(&Undoer::Trim, this));
    // Before the application goes at exit: what the steps hold may still reach it.
    ReleaseAtExit();
}

Undoer::~Undoer()
{
    m_onChange.Clear();
    ReleaseAll(m_redoStack);
    ReleaseAll(m_undoStack);
}

void Undoer::Do(ActionPtr action)
{
    CODE_ASSERT(action);
    EmptyRedo();
    Guarded(kDoTexts, __LINE__, [&] { action->Do(); });
    PushUndo(action);
    m_onChange.CallAll();
}

void Undoer::Undo()
{
    MoveTop(Direction::kBack);
}

void Undoer::Redo()
{
    MoveTop(Direction::kForward);
}

// The service holds the step while it runs: its operation may drop every other reference.
void Undoer::MoveTop(Direction direction)
{
    const bool back = direction == Direction::kBack;
    ActionStack& from = back ? m_undoStack : m_redoStack;
    if (from.empty())
        return;
    const ActionPtr action = from.back();
    from.pop_back();
    Guarded(back ? kUndoTexts : kRedoTexts, __LINE__,
            [&]
            {
                if (back)
                    action->Undo();
                else
                    action->Redo();
            });
    if (back)
        PushRedo(action);
    else
        PushUndo(action);
    m_onChange.CallAll();
}

void Undoer::PushSnapshot(const SnapshotPtr& before, const util::String& name)
{
    EmptyRedo();
    if (GetMaxUndo() == 0)
        return;
    const SnapshotPtr after(new Snapshot);
    PushUndo(ActionPtr(new SnapshotRestorer(name, before, after)));
    m_onChange.CallAll();
}

void Undoer::PushAction(ActionPtr action)
{
    CODE_ASSERT(action);
    EmptyRedo();
    if (GetMaxUndo() == 0)
        return;
    PushUndo(action);
    m_onChange.CallAll();
}

ActionPtr Undoer::GetUndoTop() const
{
    return m_undoStack.empty() ? ActionPtr() : m_undoStack.back();
}

ActionPtr Undoer::GetRedoTop() const
{
    return m_redoStack.empty() ? ActionPtr() : m_redoStack.back();
}

unsigned Undoer::GetMaxUndo() const
{
    return GetSettings().GetMaxUndo();
}

void Undoer::Trim()
{
    TrimBottom(m_undoStack);
    TrimBottom(m_redoStack);
    TrimToBudget();
}

uint64_t Undoer::GetByteSize() const
{
    uint64_t bytes = 0;
    for (const ActionStack* stack : {&m_undoStack, &m_redoStack})
        for (const ActionPtr& action : *stack)
            bytes += action->GetByteSize();
    return bytes;
}

void Undoer::PushUndo(const ActionPtr& action)
{
    PushBounded(m_undoStack, action);
}

void Undoer::PushRedo(const ActionPtr& action)
{
    PushBounded(m_redoStack, action);
}

void Undoer::PushBounded(ActionStack& stack, const ActionPtr& action)
{
    stack.push_back(action);
    TrimBottom(stack);
    TrimToBudget();
}

// "maxUndo" is read at every step. Each step dies after it left the stack, so that what its
// release runs finds the stacks whole.
void Undoer::TrimBottom(ActionStack& stack)
{
    while (stack.size() > size_t(GetMaxUndo()))
    {
        const ActionPtr dropped = std::move(stack.front());
        stack.pop_front();
    }
}

// The oldest undo steps first, then the redo steps furthest from the present, until one step
// is left.
void Undoer::TrimToBudget()
{
    const uint64_t budget = GetSettings().GetMaxUndoBytes();
    uint64_t bytes = GetByteSize();
    while (bytes > budget && m_undoStack.size() + m_redoStack.size() > 1)
    {
        ActionStack& stack =
            m_undoStack.size() > 1 || m_redoStack.empty() ? m_undoStack : m_redoStack;
        const ActionPtr dropped = std::move(stack.front());
        stack.pop_front();
        bytes -= std::min(bytes, uint64_t(dropped->GetByteSize()));
    }
}

void Undoer::EmptyRedo()
{
    ReleaseAll(m_redoStack);
}

} // namespace app
