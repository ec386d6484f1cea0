#pragma once

#include "input/Events.h"
#include "input/InputDelegator.h"

#include <functional>
#include <string>

namespace probe
{

// A listener that writes its name into a shared journal for every event it gets (the kind
// too, when asked), then runs its action, if any.
class Probe : public input::InputListener
{
public:
    using Action = std::function<void(const input::GeneralEvent&)>;

    Probe(std::string name, int priority, std::string* journal, bool withKind = false)
        : InputListener(priority), m_name(std::move(name)), m_journal(journal), m_withKind(withKind)
    {
    }

    void OnMouseMove(const input::MouseMoveEvent& e) override { Got("move", e); }
    void OnKey(const input::KeyEvent& e) override
    {
        InputListener::OnKey(e);
        Got("key", e);
    }
    void OnInputEvent(const input::InputEvent& e) override { Got("input", e); }
    void OnDragStart(const input::DragEvent& e) override { Got("dragstart", e); }
    void OnDrag(const input::DragEvent& e) override { Got("drag", e); }
    void OnDragEnd(const input::DragEvent& e) override { Got("dragend", e); }
    void OnClick(const input::ClickEvent& e) override { Got("click", e); }
    void OnJoyAxis(const input::JoyAxisEvent& e) override { Got("joyaxis", e); }

    // Runs on the next event only, or on every event.
    void Once(Action action) { m_once = std::move(action); }
    void Always(Action action) { m_always = std::move(action); }

private:
    void Got(const char* kind, const input::GeneralEvent& e)
    {
        *m_journal += m_withKind ? m_name + ":" + kind + " " : m_name + " ";
        if (m_once)
        {
            const Action action = std::move(m_once);
            m_once = nullptr;
            action(e);
        }
        if (m_always)
            m_always(e);
    }

    std::string m_name;
    std::string* m_journal;
    bool m_withKind;
    Action m_once;
    Action m_always;
};

using ProbePtr = util::SharedPtr<Probe>;

} // namespace probe
