/*
 * Runs a window from fade-in to removal, driven by Update and by mouse events. OnDragStart chooses
 * between resizing and moving, OnDrag applies each delta and OnDragEnd ends the mode;
 * m_resizeEdges and m_moving carry that choice from one event to the next. Close just notes the
 * time, and Update ends the fade and queues the removal. Removal and raising both go through
 * RunDeferred, because they change the parent's child list. Mouse and screen points are in GUI
 * coordinates, and a component's transform takes them into its own.
 */
#include "app/widgets/Window.h"

#include "app/widgets/TitleBar.h"
#include "core/Subsystem.h"
#include "gui/CursorManager.h"
#include "gui/GUI.h"
#include "gui/LookAndFeel.h"
#include "gui/Runtime.h"
#include "gui/components/Button.h"
#include "gui/components/Icon.h"
#include "gui/components/TextField.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "logging/Log.h"
#include "math/Matrix3.h"
#include "rendering/Renderer.h"
#include "rendering/TextureManager.h"
#include "util/Time.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace app
{

namespace
{

const double kFadeSeconds = 0.2;
// At least this much of a window stays on the screen across, and its top this far above the
// screen's bottom.
const math::real kKeptOnScreen = 32;
const math::real kResizeZoneHalfWidth = 4.5f;
const math::real kTitleBarIconSize = 14;
const char* const kCloseIcon = "gui/close";
const char* const kCursorPrefix = "arrow_";
const rendering::Texture::ImageType kCursorImageType = {GL_RGBA, true, {1, 1, 1, 1, 1}};

bool IsMouseButton(int key)
{
    return key == input::Key::MOUSE_LEFT || key == input::Key::MOUSE_MIDDLE ||
           key == input::Key::MOUSE_RIGHT;
}

// The cursor's name for a set of edges.
const char* CursorDirection(int edges)
{
    // Opposite corners share a name, as one arrow serves both: TopEdge | LeftEdge (5) and
    // BottomEdge | RightEdge (10) give "north-west". Corners are tested before single sides
    // because a corner also has its left or right bit set. The last return relies on the caller
    // passing at least one edge.
    const bool top = edges & Window::TopEdge, bottom = edges & Window::BottomEdge;
    const bool left = edges & Window::LeftEdge, right = edges & Window::RightEdge;
    if ((top && left) || (bottom && right))
        return "north-west";
    if ((top && right) || (bottom && left))
        return "north-east";
    if (left || right)
        return "west-east";
    return "north-south";
}

} // namespace

Window::Window(const util::String& title, int flags)
    : m_flags(flags), m_moving(false), m_resizeEdges(0), m_cursorEdges(0),
      m_openTime(util::GetTicks())
{
    const bool side = (flags & SideTitleBar) != 0;
    SetSideways(side);
    SetBorder(gui::LookAndFeel::GetInstance()->GetWindowBorder());
    // A resizable window keeps the size the user gives it and stretches its body to fill it.
    SetListLayout((side ? 0 : gui::Layout::Vertical) |
                  ((flags & Resizable) ? gui::Layout::FillAxis : gui::Layout::FitContent));
    // Made even under NoTitleBar, where it is just not added as a child, so GetTitle and
    // AddTitleBarButton have a bar to work on.
    m_titleBar = TitleBarPtr(new TitleBar(side));
    m_titleBar->GetTitleField()->SetText(title);
    if (!(flags & NoTitleBar))
        AddChild(gui::ComponentPtr(m_titleBar.Get()));
}

Window::~Window() = default;

double Window::SecondsSince(uint32_t ticks)
{
    // Unsigned subtraction carries over the wrap: from 4294967290 to 10 is 16 ticks, or 0.016
    // seconds.
    return uint32_t(util::GetTicks() - ticks) / 1000.0;
}

double Window::GetFadeAlpha() const
{
    // The closing time takes precedence over the opening time. With a fade of 0.2 seconds, 0.05
    // seconds after Close gives 1 - 0.25 = 0.75.
    if (m_closeTime)
        return 1 - SecondsSince(*m_closeTime) / kFadeSeconds;
    const double age = SecondsSince(m_openTime);
    return age < kFadeSeconds ? age / kFadeSeconds : 1;
}

// The children take the faded colour along.
void Window::Draw()
{
    const double alpha = GetFadeAlpha();
    const rendering::KeepColor keep;
    if (alpha != 1)
        rendering::Renderer::GetInstance()->SetColor(
            math::Multiply(keep.Get(), math::TVector4<float>(1, 1, 1, float(alpha))));
    gui::WobbleComponent::Draw();
}

void Window::Close()
{
    // A repeated Close keeps the first time, so it does not restart the fade.
    if (!m_closeTime)
        m_closeTime = util::GetTicks();
}

void Window::Update(math::real dt)
{
    gui::WobbleComponent::Update(dt);
    if (m_closeTime)
    {
        if (SecondsSince(*m_closeTime) > kFadeSeconds)
        {
            // Emptied so that the next frame does not queue the removal again.
            m_closeTime.reset();
            RunDeferred(util::MakeCallback(&Window::RemoveFromParent, this));
        }
        // A closing window is no longer pulled back onto the screen or given resize cursors.
        return;
    }
    KeepOnScreen();
    if (m_flags & Resizable)
        UpdateResizeCursor();
}

void Window::Relayout()
{
    gui::Component::Relayout();
}

void Window::RunDeferred(const util::CallbackPtr& call)
{
    // Without a core the call has finished when this returns, so a caller must expect the parent
    // to have changed already.
    if (core::Subsystem::s_instance)
        core::Subsystem::GetInstance()->GetDoLater().Add(call);
    else
        call->Call();
}

// The parent may hold the last reference.
void Window::RemoveFromParent()
{
    // Keeps the window alive until this method is done.
    const gui::ComponentPtr self(this);
    const util::LockPtr<gui::Component> parent(GetParent());
    if (parent.Get())
        parent->RemoveChild(self);
}

// Added anew, the window is drawn last and, among equal priorities, hears input first.
void Window::ReAddToParent()
{
    // Between RemoveChild and AddChild this reference may be the one thing keeping the window
    // alive.
    const gui::ComponentPtr self(this);
    const util::LockPtr<gui::Component> parent(GetParent());
    if (!parent.Get())
        return;
    parent->RemoveChild(self);
    parent->AddChild(self);
}

void Window::BringToFront()
{
    gui::WobbleComponent::BringToFront();
    RunDeferred(util::MakeCallback(&Window::ReAddToParent, this));
}

void Window::OnClick(const input::ClickEvent& event)
{
    // The base goes first and may mark the event handled, which is why the flag is tested after
    // it.
    gui::WobbleComponent::OnClick(event);
    if (event.handled || !IsMouseButton(event.key) || !IsHovered())
        return;
    event.SetHandled(true);
    BringToFront();
}

// A drag that starts on a window never reaches what lies below it.
void Window::OnDragStart(const input::DragEvent& event)
{
    gui::WobbleComponent::OnDragStart(event);
    m_resizeEdges = HitResizeEdge(event.start);
    // Handling the event here makes the next test return, so a drag on an edge does not also start
    // a move.
    if (m_resizeEdges)
        event.SetHandled(true);
    if (event.handled || !ContainsWithBorder(event.start))
        return;
    event.SetHandled(true);
    if (event.key != input::Key::MOUSE_LEFT || (m_flags & NotMovable))
        return;
    BeginMove();
}

void Window::BeginMove()
{
    m_moving = true;
    const util::LockPtr<gui::Component> dragParent(m_dragParent);
    if (dragParent.Get())
    {
        // The drag parent's own origin in GUI coordinates. With it at (50, 20) and the window's
        // corner at (300, 200), the position inside the drag parent becomes (250, 180), the same
        // place on the screen.
        const math::Vec2 origin =
            math::TransformPoint(math::Inverted(dragParent->GetTransform()), math::Vec2(0, 0));
        // Read before AddChild, while the window's transform still belongs to its old place.
        SetPositionStill(GetOuterCorner() - origin);
        dragParent->AddChild(gui::ComponentPtr(this));
    }
    BringToFront();
}

// The opposite edge stays where it is, also when the minimum size stops the change.
void Window::OnDrag(const input::DragEvent& event)
{
    gui::WobbleComponent::OnDrag(event);
    if (m_moving)
    {
        SetPosition(GetPosition() + event.delta);
        event.SetHandled(true);
        return;
    }
    if (!m_resizeEdges)
        return;
    const math::Vec2 oldSize = GetSize();
    math::Vec2 size = oldSize;
    // Dragging a left or top edge towards smaller coordinates enlarges the window, hence the
    // minus: a delta of -10 turns a width of 200 into 210.
    if (m_resizeEdges & LeftEdge)
        size.x -= event.delta.x;
    else if (m_resizeEdges & RightEdge)
        size.x += event.delta.x;
    if (m_resizeEdges & TopEdge)
        size.y -= event.delta.y;
    else if (m_resizeEdges & BottomEdge)
        size.y += event.delta.y;
    // Size and position must change together at once; a swinging position would make the opposite
    // edge move.
    const bool wobble = IsWobbleOn();
    SetWobble(false);
    SetSize(size);
    math::Vec2 position = GetPosition();
    // Uses the size actually reached, not the one asked for. With a width of 100, a minimum of 80
    // and a left edge dragged 30 to the right, 70 is asked and 80 is set, so the position moves by
    // 20 and the right edge stays.
    if (m_resizeEdges & LeftEdge)
        position.x -= GetSize().x - oldSize.x;
    if (m_resizeEdges & TopEdge)
        position.y -= GetSize().y - oldSize.y;
    SetPosition(position);
    SetWobble(wobble);
    event.SetHandled(true);
}

void Window::OnDragEnd(const input::DragEvent& event)
{
    gui::WobbleComponent::OnDragEnd(event);
    // The end of another button's drag leaves a move running.
    if (m_moving && event.key == input::Key::MOUSE_LEFT)
    {
        m_moving = false;
        event.SetHandled(true);
    }
    else if (m_resizeEdges)
    {
        DoLayout();
        m_resizeEdges = 0;
        event.SetHandled(true);
    }
}

int Window::HitResizeEdge(const math::Vec2& point) const
{
    if (!(m_flags & Resizable) || !ContainsWithBorder(point))
        return 0;
    const math::Vec2 local = math::TransformPoint(GetTransform(), point);
    const gui::BorderPtr& border = GetBorder();
    // Without a border the bands have no width, and the zones centre on the edges of the content.
    const math::real l = border ? border->GetLeft() : 0, r = border ? border->GetRight() : 0;
    const math::real t = border ? border->GetTop() : 0, b = border ? border->GetBottom() : 0;
    const math::Vec2 size = GetSize();
    // From the middle lines of the left and top bands.
    const math::real px = local.x + l / 2, py = local.y + t / 2;
    // The middle of the right and bottom bands, measured from the same lines. With a width of 200
    // and borders of 10, a point at local x = 205 has px = 210, equal to ux, and so hits the right
    // edge.
    const math::real ux = size.x + (l + r) / 2, uy = size.y + (t + b) / 2;
    int edges = 0;
    if (std::fabs(px) <= kResizeZoneHalfWidth)
        edges |= LeftEdge;
    else if (std::fabs(ux - px) <= kResizeZoneHalfWidth)
        edges |= RightEdge;
    // Tested apart from left and right, so a point in a corner gets two bits.
    if (std::fabs(py) <= kResizeZoneHalfWidth)
        edges |= TopEdge;
    else if (std::fabs(uy - py) <= kResizeZoneHalfWidth)
        edges |= BottomEdge;
    return edges;
}

math::Vec2 Window::GetOuterCorner() const
{
    // Local coordinates start inside the border, so the outer corner lies at minus the inset.
    return math::TransformPoint(math::Inverted(GetTransform()), -GetTopLeftInset());
}

// Placed at once, without the spring's swing.
void Window::SetPositionStill(const math::Vec2& position)
{
    const bool wobble = IsWobbleOn();
    SetWobble(false);
    SetPosition(position);
    SetWobble(wobble);
}

// Across, 32 units stay on the screen; the top stays between the screen's top and 32 units
// above its bottom. The height is not considered.
void Window::KeepOnScreen()
{
    const math::Vec2 corner = GetOuterCorner();
    const math::real width = GetOuterSize().x;
    const math::Vec2 screen = gui::GUI::GetInstance()->GetSize();
    // A 200-wide window on an 800-wide screen may have its left side anywhere from -168 to 768.
    const math::real xLow = kKeptOnScreen - width, xHigh = screen.x - kKeptOnScreen;
    const math::real yLow = 0, yHigh = screen.y - kKeptOnScreen;
    // std::clamp needs its low bound not above its high one. A 20-wide window on a 40-wide screen
    // has xLow = 12 and xHigh = 8, so the bounds are put in order first.
    const math::Vec2 kept(std::clamp(corner.x, std::min(xLow, xHigh), std::max(xLow, xHigh)),
                          std::clamp(corner.y, std::min(yLow, yHigh), std::max(yLow, yHigh)));
    if (kept == corner)
        return;
    const util::LockPtr<gui::Component> parent(GetParent());
    // The position counts in the parent's coordinates, while the corner was limited in GUI ones.
    if (parent.Get())
        SetPosition(math::TransformPoint(parent->GetTransform(), kept));
}

void Window::UpdateResizeCursor()
{
    // During a resize the edges being dragged decide, so the cursor stays the same when the
    // pointer runs ahead of a window stopped at its minimum size.
    const int edges =
        m_resizeEdges ? m_resizeEdges : HitResizeEdge(input::Input::GetInstance()->GetMousePos());
    if (!edges)
    {
        // Runs on the frame the pointer leaves the edges, not on each frame spent away from them.
        if (m_cursorEdges)
            gui::CursorManager::GetInstance()->RemoveCursor(this);
        m_cursorEdges = 0;
        return;
    }
    const rendering::TextureProxy texture = rendering::TextureManager::GetInstance()->Load(
        util::String(kCursorPrefix) + CursorDirection(edges), kCursorImageType);
    if (rendering::UsableTexture(texture))
    {
        gui::CursorManager::GetInstance()->SetCursor(this, texture);
        gui::GUI::GetInstance()->SetCursorIcon(rendering::TextureProxy());
    }
    else
        logging::Log(logging::LOG_WARNING, "Failed to find resize cursor");
    m_cursorEdges = edges;
}

void Window::SetDragParent(const util::WeakPtr<gui::Component>& parent)
{
    m_dragParent = parent;
}

void Window::AddTitleBarButton(const util::String& iconName, const util::CallbackPtr& action,
                               const util::String& tooltipKey)
{
    const gui::IconPtr icon(new gui::Icon(iconName));
    icon->SetSize(math::Vec2(kTitleBarIconSize, kTitleBarIconSize));
    const gui::ButtonPtr button(new gui::Button(gui::ComponentPtr(icon.Get()), action));
    const util::String tooltip = tooltipKey + "_Tooltip";
    // A key "Pin" looks up "Pin_Tooltip"; an empty key gives no tooltip, whatever the language
    // holds.
    if (!tooltipKey.empty() && gui::HasTranslation(tooltip))
        button->SetTooltip(gui::Translate(tooltip));
    m_titleBar->AddButton(gui::ComponentPtr(button.Get()));
}

void Window::AddCloseButton()
{
    // Goes through Close, so the button starts the fade-out rather than removing the window
    // directly.
    AddTitleBarButton(kCloseIcon, util::MakeCallback(&Window::Close, this), util::String());
}

util::String Window::GetTitle() const
{
    return m_titleBar->GetTitleField()->GetText();
}

} // namespace app
