#pragma once

#include "gui/Forward.h"
#include "gui/components/WobbleComponent.h"
#include "util/String.h"

namespace app
{

// A movable window of the application GUI: a title label above the body that its owner adds
// as further children. In its least form it neither fades, moves nor resizes; the style bits
// are kept for the windows that read them.
class Window : public gui::WobbleComponent
{
public:
    enum Flags
    {
        SideTitleBar = 1,
        NoTitleBar = 2,
        NotMovable = 4,
        Resizable = 8,
    };

    Window(const util::String& title, int flags);
    ~Window() override;

    // Leaves the parent once, through the runtime core's deferred calls when there is a core
    // (a window may close itself from inside its parent's input dispatch), at once without.
    void Close();
    bool IsClosing() const { return m_closing; }
    // A button on the title row whose click closes the window.
    void AddCloseButton();

    util::String GetTitle() const;
    int GetFlags() const { return m_flags; }
    // The row of the title and its buttons; never null, shown unless NoTitleBar.
    const gui::ComponentPtr& GetTitleBar() const { return m_titleBar; }

private:
    void RemoveFromParent();

    int m_flags;
    gui::ComponentPtr m_titleBar;
    gui::LabelPtr m_titleLabel;
    bool m_closing;
};

using WindowPtr = util::SharedPtr<Window>;

} // namespace app
