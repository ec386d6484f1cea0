#pragma once

#include "app/widgets/TitleBar.h"
#include "gui/Forward.h"
#include "gui/components/WobbleComponent.h"
#include "util/Callback.h"
#include "util/String.h"

#include <cstdint>
#include <optional>

namespace app
{

// The floating window of the application GUI: a title bar (on top, or on the left) followed
// by the body components its owner adds. It fades in when built and out when closed, then
// leaves its parent; it comes to the front when clicked or moved, moves by a left drag (the
// first move takes it into its drag parent, out of a menu, at the same place on the screen),
// resizes by its edges when resizable, and keeps itself reachable on the screen.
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
    enum ResizeEdge
    {
        TopEdge = 1,
        BottomEdge = 2,
        LeftEdge = 4,
        RightEdge = 8,
    };

    Window(const util::String& title, int flags);
    ~Window() override;

    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    // A click no child took raises the window.
    void OnClick(const input::ClickEvent& event) override;
    // The enclosing components first, then the window itself on top of its siblings: queued in
    // the runtime core's deferred calls, since it may come from its parent's input dispatch;
    // at once without a core.
    void BringToFront() override;
    void Draw() override;
    // The wobble, then the fade-out's end, or else keeping on screen and the resize cursors.
    void Update(math::real dt) override;
    void Relayout() override;

    // Starts the fade-out once; the window leaves its parent when it has ended.
    void Close();
    bool IsClosing() const { return m_closeTime.has_value(); }
    // The opacity now: rising over the fade-in, falling after Close, not clamped.
    double GetFadeAlpha() const;
    // The container a move takes the window into; none keeps it where it is.
    void SetDragParent(const util::WeakPtr<gui::Component>& parent);

    // A 14 x 14 icon button at the end of the title bar; the tooltip is the translation of
    // the key + "_Tooltip" when the language has one.
    void AddTitleBarButton(const util::String& iconName, const util::CallbackPtr& action,
                           const util::String& tooltipKey);
    void AddCloseButton();
    // The title field's text, as the user may have edited it.
    util::String GetTitle() const;
    int GetFlags() const { return m_flags; }
    // Never null; shown unless NoTitleBar.
    const util::SharedPtr<TitleBar>& GetTitleBar() const { return m_titleBar; }

    // The resize zones (ResizeEdge bits) under a point in GUI coordinates: 9 units wide,
    // centred on the middle of each border band, left before right and top before bottom;
    // 0 for a window that is not resizable.
    int HitResizeEdge(const math::Vec2& point) const;
    // A move by dragging from now on, in the drag parent if there is one.
    void BeginMove();

private:
    // Seconds since a tick count, across the counter's wrap.
    static double SecondsSince(uint32_t ticks);
    // The outer top-left corner in GUI coordinates.
    math::Vec2 GetOuterCorner() const;
    // Runs the call in the runtime core's deferred phase, at once without a core.
    static void RunDeferred(const util::CallbackPtr& call);
    void RemoveFromParent();
    void ReAddToParent();
    void KeepOnScreen();
    void UpdateResizeCursor();
    void SetPositionStill(const math::Vec2& position);

    int m_flags;
    util::SharedPtr<TitleBar> m_titleBar;
    bool m_moving;
    int m_resizeEdges;
    int m_cursorEdges;
    util::WeakPtr<gui::Component> m_dragParent;
    // Tick counts (util::GetTicks), compared by their unsigned difference.
    uint32_t m_openTime;
    std::optional<uint32_t> m_closeTime;
};

using WindowPtr = util::SharedPtr<Window>;

} // namespace app
