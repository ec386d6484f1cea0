#include "input/InputDelegator.h"

#include "input/Events.h"

#include <algorithm>
#include <utility>

namespace input
{

InputDelegator::InputDelegator(int priority) : InputListener(priority), m_iterationLock(0) {}

InputDelegator::~InputDelegator() = default;

void InputDelegator::OnMouseMove(const MouseMoveEvent& event)
{
    FireEvent(event, &InputListener::OnMouseMove);
}

// The delegator's own key states stay empty: it only passes keys on.
void InputDelegator::OnKey(const KeyEvent& event)
{
    FireEvent(event, &InputListener::OnKey);
}

void InputDelegator::OnInputEvent(const InputEvent& event)
{
    FireEvent(event, &InputListener::OnInputEvent);
}

void InputDelegator::OnDragStart(const DragEvent& event)
{
    FireEvent(event, &InputListener::OnDragStart);
}

void InputDelegator::OnDrag(const DragEvent& event)
{
    FireEvent(event, &InputListener::OnDrag);
}

void InputDelegator::OnDragEnd(const DragEvent& event)
{
    FireEvent(event, &InputListener::OnDragEnd);
}

void InputDelegator::OnClick(const ClickEvent& event)
{
    FireEvent(event, &InputListener::OnClick);
}

void InputDelegator::OnJoyAxis(const JoyAxisEvent& event)
{
    FireEvent(event, &InputListener::OnJoyAxis);
}

void InputDelegator::Add(const InputListenerWeakPtr& listener)
{
    if (m_iterationLock)
        Defer(ChangeKind::Add, listener);
    else
        AddImpl(listener);
}

void InputDelegator::Add(const InputListenerPtr& listener)
{
    Add(InputListenerWeakPtr(listener.Get()));
}

void InputDelegator::Add(InputListener* listener)
{
    Add(InputListenerWeakPtr(listener));
}

void InputDelegator::Remove(const InputListenerWeakPtr& listener)
{
    if (m_iterationLock)
        Defer(ChangeKind::Remove, listener);
    else
        RemoveImpl(listener);
}

void InputDelegator::Remove(const InputListenerPtr& listener)
{
    Remove(InputListenerWeakPtr(listener.Get()));
}

void InputDelegator::AddImpl(const InputListenerWeakPtr& listener)
{
    CODE_ASSERT(!m_iterationLock);
    InputListener* added = listener.Get();
    if (!added)
        return;
    RemoveImpl(listener);
    // A dead entry counts as the lowest priority and would stop the walk below in front of
    // it, whatever the new listener's priority.
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr),
                      m_listeners.end());
    // Re-adding keeps the one callback it already holds, so callbacks do not pile up.
    if (!m_sortCallback)
        m_sortCallback = util::MakeCallback(&InputDelegator::SortListeners, this);
    util::CallbackSet& callbacks = added->GetPriorityCallbacks();
    if (!callbacks.Contains(m_sortCallback))
        callbacks.Add(m_sortCallback);
    // From the front, past the listeners of strictly higher priority only.
    m_listeners.push_front(listener);
    for (size_t i = 0; i + 1 < m_listeners.size() && PriorityAt(i + 1) > PriorityAt(i); ++i)
        std::swap(m_listeners[i], m_listeners[i + 1]);
}

bool InputDelegator::RemoveImpl(const InputListenerWeakPtr& listener)
{
    CODE_ASSERT(!m_iterationLock);
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
    {
        if (it->Get() == listener.Get())
        {
            m_listeners.erase(it);
            return true;
        }
    }
    return false;
}

// One pass each way moves a single changed listener to its place. During a dispatch the
// pass waits, so that no listener is called twice or skipped for the event.
void InputDelegator::SortListeners()
{
    if (m_iterationLock)
    {
        Defer(ChangeKind::Sort, InputListenerWeakPtr());
        return;
    }
    const size_t size = m_listeners.size();
    if (size < 2)
        return;
    for (size_t i = 0; i + 1 < size; ++i)
        if (PriorityAt(i) < PriorityAt(i + 1))
            std::swap(m_listeners[i], m_listeners[i + 1]);
    for (size_t i = size - 1; i-- > 0;)
        if (PriorityAt(i) < PriorityAt(i + 1))
            std::swap(m_listeners[i], m_listeners[i + 1]);
}

int InputDelegator::PriorityAt(size_t index) const
{
    const InputListener* listener = m_listeners[index].Get();
    return listener ? listener->GetPriority() : -1;
}

void InputDelegator::Defer(ChangeKind kind, const InputListenerWeakPtr& listener)
{
    m_deferred.push_back(Change{kind, listener});
}

void InputDelegator::ApplyDeferred()
{
    std::vector<Change> changes;
    changes.swap(m_deferred);
    for (const Change& change : changes)
    {
        switch (change.kind)
        {
        case ChangeKind::Add:
            AddImpl(change.listener);
            break;
        case ChangeKind::Remove:
            RemoveImpl(change.listener);
            break;
        case ChangeKind::Sort:
            SortListeners();
            break;
        }
    }
}

// A listener that throws is reported and the next one still gets the event: one faulty
// receiver must not end the frame. The delegator holds itself, since a listener may drop
// the last reference to it.
template <class T>
void InputDelegator::FireEvent(const T& event, void (InputListener::*handler)(const T&))
{
    const util::WeakPtr<InputDelegator> self(this);
    const util::LockPtr<InputDelegator> selfHold(self);
    ++m_iterationLock;
    const size_t size = m_listeners.size();
    for (size_t i = 0; i < size; ++i)
    {
        const util::LockPtr<InputListener> listener(m_listeners[i]);
        if (!listener.Get())
        {
            Remove(InputListenerWeakPtr());
            continue;
        }
        try
        {
            (listener.Get()->*handler)(event);
        }
        catch (const std::exception& e)
        {
            logging::Log(logging::LOG_ERROR, "Exception caught in InputDelegator::FireEvent");
            util::ReportException(e, WHERE);
        }
        catch (...)
        {
            logging::Log(logging::LOG_ERROR, "Exception caught in InputDelegator::FireEvent");
            util::ReportUnknownException(WHERE);
        }
    }
    if (--m_iterationLock == 0 && !m_deferred.empty())
        ApplyDeferred();
}

} // namespace input
