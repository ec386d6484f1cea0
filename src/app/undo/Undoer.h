#pragma once

#include "app/undo/Action.h"
#include "app/undo/Snapshot.h"
#include "util/CallbackSet.h"
#include "util/Singleton.h"
#include "util/String.h"

#include <cstdint>
#include <deque>

namespace app
{

// A stack of steps: the back is the top (the latest), the front the bottom (the oldest).
using ActionStack = std::deque<ActionPtr>;

// The undo service: the user's edits as two stacks of steps, each at most "maxUndo" of "App"
// deep (0 records nothing), and both together within "maxUndoMB" by the steps' estimates. Undo and
// Redo move the very same action from one stack to the other. An action that throws is logged and
// still recorded or moved: there is no rollback.
class Undoer : public util::Pointee, public util::Singleton<Undoer>
{
public:
    // Trims both stacks whenever "maxUndo" or "maxUndoMB" changes; makes the application first if
    // need be.
    Undoer();
    // The change callbacks go first, then the redo stack, then the undo stack.
    ~Undoer() override;

    // Runs the action and records it; the redo stack is emptied first.
    void Do(ActionPtr action);
    // Nothing on an empty stack, not even the change callbacks.
    void Undo();
    void Redo();
    // Records an edit already made, from the snapshot taken before it and the language key
    // that names the step; the after-state is taken here. At "maxUndo" 0 only the redo stack
    // is emptied.
    void PushSnapshot(const SnapshotPtr& before, const util::String& name);
    // Records an action already performed, without running it.
    void PushAction(ActionPtr action);

    // Null exactly when the stack is empty; else the step the next Undo or Redo acts on.
    ActionPtr GetUndoTop() const;
    ActionPtr GetRedoTop() const;
    // "maxUndo", read anew at every call.
    unsigned GetMaxUndo() const;
    // Drops the oldest undo steps, then the redo steps furthest from the top, down to
    // "maxUndo" and "maxUndoMB"; runs no change callbacks. The newest step stays whatever
    // its size, since its edit is made already.
    void Trim();
    // What the steps of both stacks hold, by their estimates.
    uint64_t GetByteSize() const;

    const ActionStack& GetUndoStack() const { return m_undoStack; }
    const ActionStack& GetRedoStack() const { return m_redoStack; }
    // Run after every change of the history except a trim by "maxUndo".
    util::CallbackSet& GetChangeCallbacks() { return m_onChange; }

private:
    enum class Direction
    {
        kBack,
        kForward,
    };
    void MoveTop(Direction direction);
    void PushUndo(const ActionPtr& action);
    void PushRedo(const ActionPtr& action);
    void PushBounded(ActionStack& stack, const ActionPtr& action);
    void TrimBottom(ActionStack& stack);
    void TrimToBudget();
    void EmptyRedo();

    ActionStack m_undoStack;
    ActionStack m_redoStack;
    util::CallbackSet m_onChange;
};

} // namespace app
