#pragma once

#include "input/InputListener.h"

#include <deque>
#include <vector>

namespace input
{

// A listener that hands every event to its own listeners, highest priority first and the
// newest first among equals. Every live listener gets every event, handled or not. Changes
// asked for while a dispatch runs wait until the outermost dispatch ends.
class InputDelegator : public InputListener
{
public:
    explicit InputDelegator(int priority);
    ~InputDelegator() override;

    void OnMouseMove(const MouseMoveEvent& event) override;
    void OnKey(const KeyEvent& event) override;
    void OnInputEvent(const InputEvent& event) override;
    void OnDragStart(const DragEvent& event) override;
    void OnDrag(const DragEvent& event) override;
    void OnDragEnd(const DragEvent& event) override;
    void OnClick(const ClickEvent& event) override;
    void OnJoyAxis(const JoyAxisEvent& event) override;

    // Adding a listener that is present moves it to the front of its priority group.
    void Add(const InputListenerWeakPtr& listener);
    void Add(const InputListenerPtr& listener);
    void Add(InputListener* listener);
    void Remove(const InputListenerWeakPtr& listener);
    void Remove(const InputListenerPtr& listener);

    // The immediate forms; only outside a dispatch.
    void AddImpl(const InputListenerWeakPtr& listener);
    bool RemoveImpl(const InputListenerWeakPtr& listener);

    // Moves one listener whose priority changed to its place.
    void SortListeners();

    // Entries in the list, dead ones included until a dispatch meets them.
    size_t GetListenerCount() const { return m_listeners.size(); }

private:
    enum class ChangeKind
    {
        Add,
        Remove,
        Sort,
    };
    struct Change
    {
        ChangeKind kind;
        InputListenerWeakPtr listener;
    };

    template <class T> void FireEvent(const T& event, void (InputListener::*handler)(const T&));
    void Defer(ChangeKind kind, const InputListenerWeakPtr& listener);
    void ApplyDeferred();
    int PriorityAt(size_t index) const;

    int m_iterationLock;
    std::deque<InputListenerWeakPtr> m_listeners;
    std::vector<Change> m_deferred;
    // One re-sort callback per delegator, given to each listener it holds; made on first add.
    util::CallbackPtr m_sortCallback;
};

using InputDelegatorPtr = util::SharedPtr<InputDelegator>;

} // namespace input
