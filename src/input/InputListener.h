#pragma once

#include "script/Reflected.h"
#include "util/CallbackSet.h"

#include <map>

namespace input
{

struct ClickEvent;
struct DragEvent;
struct InputEvent;
struct JoyAxisEvent;
struct KeyEvent;
struct MouseMoveEvent;

// A receiver of input with a priority and one handler per kind of event. Delegators hold
// listeners weakly, so a listener leaves them by dying.
class InputListener : public script::Reflected
{
public:
    explicit InputListener(int priority);
    ~InputListener() override;

    virtual void OnMouseMove(const MouseMoveEvent& event);
    // Records the key's state for IsKeyDown unless the event is already handled.
    virtual void OnKey(const KeyEvent& event);
    virtual void OnInputEvent(const InputEvent& event);
    virtual void OnDragStart(const DragEvent& event);
    virtual void OnDrag(const DragEvent& event);
    virtual void OnDragEnd(const DragEvent& event);
    virtual void OnClick(const ClickEvent& event);
    virtual void OnJoyAxis(const JoyAxisEvent& event);

    int GetPriority() const { return m_priority; }
    // Every delegator holding the listener re-sorts it.
    void SetPriority(int priority);
    // Delegators put their re-sort callback here.
    util::CallbackSet& GetPriorityCallbacks() { return m_priorityCallbacks; }

    // Whether this listener saw the key go down unhandled and the key is still held.
    bool IsKeyDown(int key) const;

private:
    int m_priority;
    util::CallbackSet m_priorityCallbacks;
    std::map<int, bool> m_keyStates;
};

using InputListenerPtr = util::SharedPtr<InputListener>;
using InputListenerWeakPtr = util::WeakPtr<InputListener>;

} // namespace input
