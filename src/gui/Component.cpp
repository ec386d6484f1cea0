/*
 * Implements a GUI tree node: drawing, layout, parent and child links, hit tests and the timed
 * tooltip. A change of size or position goes through OnResize, which lays out the children,
 * informs them and the parent, and then runs the callbacks. Layouts answer by setting sizes and
 * positions again, so the setters ignore unchanged values and thereby let the cycle settle.
 * Children added to a node without a parent only mark its layout dirty; the work is done when the
 * node is given a parent. Update drives the tooltip from the hover flag and the time of its last
 * change.
 */
#include "gui/Component.h"

#include "gui/GUI.h"
#include "gui/LookAndFeel.h"
#include "input/Input.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "util/Time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gui
{

namespace
{

const int kComponentPriority = 50;
// Seconds of hover before a tooltip shows, and of its fades in and out.
const double kTooltipDelay = 0.7;
const double kTooltipFade = 0.2;
// A tooltip keeps at least this much width, moving left from the pointer when it must.
const math::real kTooltipMinRoom = 256;
const math::Vec2 kTooltipOffset(24, 12);

// The tooltip layer of a GUI that exists and is not being torn down; never creates the GUI.
ComponentPtr LiveTooltipLayer()
{
    GUI* gui = GUI::s_instance.Get();
    if (!gui || gui->IsTearingDown())
        return ComponentPtr();
    return gui->GetTooltipLayer();
}

// A NaN side would never equal the stored one and lay out again without end.
math::real ClampToMinimum(math::real side, math::real minimum)
{
    // NaN fails every comparison, so it has to be replaced before std::max. The second test covers
    // a minimum that is NaN itself.
    if (std::isnan(side))
        side = minimum;
    if (std::isnan(side))
        return 0;
    return std::max(side, minimum);
}

bool InSpan(math::real value, math::real from, math::real to)
{
    return value >= std::min(from, to) && value <= std::max(from, to);
}

} // namespace

// The closing OnResize runs this class's version even when a derived class overrides it, because
// virtual calls in a constructor do not reach the derived part.
Component::Component(const LayoutPtr& layout)
    : InputDelegator(kComponentPriority), m_position(0, 0), m_size(0, 0), m_hovered(false),
      m_minSize(0, 0), m_maxSize(std::numeric_limits<math::real>::infinity(),
                                 std::numeric_limits<math::real>::infinity()),
      m_fillParent(false), m_propagateResize(true),
      m_textStyle(LookAndFeel::GetInstance()->GetTextStyle()), m_layout(layout),
      m_excludeFromLayout(false), m_color(1, 1, 1, 1), m_hoverChangeTime(util::GetTime()),
      m_layoutDirty(false)
{
    m_border = LookAndFeel::GetInstance()->GetDefaultBorder();
    OnResize();
}

// During the GUI's own teardown its tooltip layer may be gone already.
Component::~Component()
{
    // A tooltip on show is also held by the tooltip layer, so it would stay on screen if it were
    // not taken out here.
    if (!m_tooltip)
        return;
    if (const ComponentPtr layer = LiveTooltipLayer())
        layer->RemoveChild(m_tooltip);
}

void Component::BringToFront()
{
    const util::LockPtr<Component> parent(m_parent);
    if (parent.Get())
        parent->BringToFront();
}

void Component::Draw()
{
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    // Puts the colour back also when the drawing below throws.
    const rendering::KeepColor keep;
    // Multiplying into the colour found makes tints accumulate down the tree: a half transparent
    // child in a half transparent parent draws with alpha 0.25.
    if (m_color != math::TVector4<float>(1, 1, 1, 1))
        renderer.SetColor(math::Multiply(keep.Get(), m_color));
    DrawComp();
    DrawChildren();
}

void Component::DrawChildren()
{
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        const ComponentPtr child = m_children[i];
        const rendering::MatrixScope matrix;
        // The position is the corner of the outer box, so the inset leads to the content corner.
        // With position (10, 20) and insets of 4 the origin is (14, 24), and the border, drawn
        // from (-4, -4), starts at (10, 20) again.
        const math::Vec2 origin = child->m_position + child->GetTopLeftInset();
        rendering::GL().Translatef(origin.x, origin.y, 0);
        child->Draw();
    }
}

void Component::DrawComp()
{
    if (m_border)
        m_border->Draw(m_size.x, m_size.y);
}

// Backwards over indices checked against the current count: an update may remove children.
void Component::Update(math::real dt)
{
    for (size_t i = m_children.size(); i-- > 0;)
    {
        if (i >= m_children.size())
            continue;
        // This reference keeps the child alive when its own update takes it out of the list.
        const ComponentPtr child = m_children[i];
        child->Update(dt);
    }
    UpdateTooltip();
}

void Component::UpdateTooltip()
{
    if (!m_tooltip)
        return;
    GUI& gui = *GUI::GetInstance();
    const ComponentPtr layer = gui.GetTooltipLayer();
    if (!layer)
        return;
    // One clock serves both fades, because entering and leaving each restart it.
    const double t = util::GetTime() - m_hoverChangeTime;
    const bool tooltips = gui.AreTooltipsOn();
    if (tooltips && m_hovered && t > kTooltipDelay && gui.IsCursorOn())
    {
        // The place is chosen only when the tooltip appears; it does not follow the pointer
        // afterwards.
        if (!layer->HasChild(m_tooltip))
            ShowTooltip(*layer);
        // At 0.8 s of hover alpha is (0.8 - 0.7) / 0.2 = 0.5, and from 0.9 s on it stays at 1.
        SetTooltipAlpha(std::clamp((t - kTooltipDelay) / kTooltipFade, 0.0, 1.0));
        return;
    }
    // Still waiting for the delay, or held back by "cursor".
    if (m_hovered && tooltips)
        return;
    if (!layer->HasChild(m_tooltip))
        return;
    // 0.05 s after leaving, alpha is 0.75; from 0.2 s on the tooltip is removed. If tooltips are
    // switched off during a hover, the time still counts from its start, so one on show goes at
    // once.
    const double alpha = 1 - t / kTooltipFade;
    if (alpha <= 0)
        layer->RemoveChild(m_tooltip);
    else
        SetTooltipAlpha(alpha);
}

// Below and right of the pointer, within the main panel's width.
void Component::ShowTooltip(Component& layer)
{
    const ComponentPtr mainPanel = GUI::GetInstance()->GetMainPanel();
    const math::real width = mainPanel ? mainPanel->GetSize().x : 0;
    math::Vec2 at = input::Input::GetInstance()->GetMousePos() + kTooltipOffset;
    math::real room = width - at.x;
    // In a panel 1024 wide with the pointer at x = 900, the tooltip would start at 924 with 100
    // left, so it moves to 768 and gets 256.
    if (room < kTooltipMinRoom)
    {
        at.x = width - kTooltipMinRoom;
        room = kTooltipMinRoom;
    }
    m_tooltip->SetPosition(at);
    m_tooltip->SetSize(math::Vec2(0, 0));
    m_tooltip->SetMaxSize(math::Vec2(room, std::numeric_limits<math::real>::infinity()));
    layer.AddChild(m_tooltip);
}

void Component::SetTooltipAlpha(double alpha)
{
    math::TVector4<float> color = m_tooltip->GetColor();
    color.w = float(alpha);
    m_tooltip->SetColor(color);
}

void Component::SetTooltip(ComponentPtr tooltip)
{
    if (m_tooltip)
    {
        if (const ComponentPtr layer = GUI::GetInstance()->GetTooltipLayer())
            layer->RemoveChild(m_tooltip);
    }
    // The new tooltip is not shown here but by the next update that finds the hover long enough.
    // The hover time is kept, so a replacement set 2 s into a hover needs no new delay.
    m_tooltip = tooltip;
}

void Component::SetTooltip(const util::String& text)
{
    SetTooltip(LookAndFeel::GetInstance()->MakeTooltip(text));
}

math::Mat3 Component::GetTransform() const
{
    math::Mat3 parentTransform;
    {
        const util::LockPtr<Component> parent(m_parent);
        if (parent.Get())
            parentTransform = parent->GetTransform();
    }
    const math::Vec2 origin = m_position + GetTopLeftInset();
    const math::Mat3 translation(1, 0, -origin.x, 0, 1, -origin.y, 0, 0, 1);
    // The parent's transform applies first, then this component's offset is taken off, which
    // undoes the translations DrawChildren makes on the way down.
    return translation * parentTransform;
}

void Component::SetPosition(const math::Vec2& position)
{
    if (position.x == m_position.x && position.y == m_position.y)
        return;
    m_position = position;
    OnResize();
}

void Component::SetSize(const math::Vec2& size)
{
    const math::Vec2 clamped(ClampToMinimum(size.x, m_minSize.x),
                             ClampToMinimum(size.y, m_minSize.y));
    // Compared after clamping, so a request below the minimum changes nothing once the minimum is
    // reached. This early return also ends the loop of layout, resize and parent relayout.
    if (clamped.x == m_size.x && clamped.y == m_size.y)
        return;
    m_size = clamped;
    OnResize();
}

void Component::SetMinSize(const math::Vec2& minSize)
{
    m_minSize = minSize;
}

void Component::SetMaxSize(const math::Vec2& maxSize)
{
    if (maxSize.x == m_maxSize.x && maxSize.y == m_maxSize.y)
        return;
    m_maxSize = maxSize;
    // SetSize still applies the minimum, which wins over a smaller maximum: minimum 50 and maximum
    // 30 give 50.
    SetSize(math::Vec2(std::min(m_size.x, maxSize.x), std::min(m_size.y, maxSize.y)));
}

void Component::DoLayout()
{
    // Held for the pass: a child's resize may replace this component's layout.
    const LayoutPtr layout = m_layout;
    if (!layout)
        return;
    ComponentList placed;
    placed.reserve(m_children.size());
    for (const ComponentPtr& child : m_children)
        if (!child->m_excludeFromLayout)
            placed.push_back(child);
    layout->DoLayout(*this, placed);
}

void Component::OnResize()
{
    DoLayout();
    // With propagation off neither children nor parent hear of the resize, but the callbacks below
    // still run. Layouts rely on this to place a child without being started again by it.
    if (m_propagateResize)
    {
        for (size_t i = m_children.size(); i-- > 0;)
        {
            if (i >= m_children.size())
                continue;
            const ComponentPtr child = m_children[i];
            child->OnParentResized();
        }
        const util::LockPtr<Component> parent(m_parent);
        if (parent.Get())
            parent->Relayout();
    }
    m_resizeCallbacks.CallAll();
}

void Component::Relayout()
{
    DoLayout();
}

void Component::OnParentResized()
{
    // The pass down stops at a component that does not fill its parent, so its own children are
    // not told either.
    if (!m_fillParent)
        return;
    const util::LockPtr<Component> parent(m_parent);
    if (!parent.Get())
        return;
    m_border = LookAndFeel::GetInstance()->GetDefaultBorder();
    OnResize();
    SetSize(parent->m_size);
    SetPosition(math::Vec2(0, 0));
}

void Component::OnHoverEnter()
{
    m_hoverChangeTime = util::GetTime();
}

void Component::OnHoverLeave()
{
    m_hoverChangeTime = util::GetTime();
}

void Component::AddChild(ComponentPtr child)
{
    {
        const util::LockPtr<Component> oldParent(child->m_parent);
        // This also runs when the old parent is this component, so the listener and sort callback
        // are gone before they are registered again below.
        if (oldParent.Get())
            oldParent->RemoveChild(child);
    }
    m_children.push_back(child);
    child->SetParent(ComponentWeakPtr(this));
    // Needs the parent set above, since a filling child reads its size from there.
    child->OnParentResized();
    Add(static_cast<input::InputListener*>(child.Get()));
    const util::CallbackPtr sort = util::MakeCallback(&Component::SortChildren, this);
    child->GetPriorityCallbacks().Add(sort);
    m_sortCallbacks[child.Get()] = sort;
    if (m_layout && !child->m_excludeFromLayout)
        m_layout->OnChildAdded(*this, child);
    m_layoutDirty = true;
    // Without a parent the work waits for SetParent, so filling a detached component does not lay
    // out once per child.
    if (m_parent.Get())
        ValidateLayout();
}

void Component::RemoveChild(ComponentPtr child)
{
    Remove(input::InputListenerWeakPtr(child.Get()));
    const auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end())
        return;
    m_children.erase(found);
    RemoveSortCallback(child.Get());
    // The link is cleared only while it still points here, so a parent set meanwhile is kept.
    if (child->m_parent.Get() == this)
        child->SetParent(ComponentWeakPtr());
    if (m_layout && !child->m_excludeFromLayout)
        m_layout->OnChildRemoved(*this, child);
    Relayout();
}

void Component::RemoveSortCallback(Component* child)
{
    const auto found = m_sortCallbacks.find(child);
    if (found == m_sortCallbacks.end())
        return;
    child->GetPriorityCallbacks().Remove(found->second);
    m_sortCallbacks.erase(found);
}

void Component::RemoveAllChildren()
{
    // A copy, because RemoveChild erases from m_children during the loop.
    const ComponentList children = m_children;
    for (const ComponentPtr& child : children)
        RemoveChild(child);
}

bool Component::HasChild(const ComponentPtr& child) const
{
    return std::find(m_children.begin(), m_children.end(), child) != m_children.end();
}

void Component::SetParent(const ComponentWeakPtr& parent)
{
    // Settles the additions made while detached, before the new parent is in place.
    ValidateLayout();
    m_parent = parent;
}

void Component::ValidateLayout()
{
    if (!m_layoutDirty)
        return;
    Relayout();
    SortChildren();
    m_layoutDirty = false;
}

void Component::SortChildren()
{
    // With a layout the list order is the order of placement and must stay. Otherwise higher
    // priorities end up later and are drawn on top: 50, 60, 50 becomes 50, 50, 60.
    if (m_layout)
        return;
    std::stable_sort(m_children.begin(), m_children.end(),
                     [](const ComponentPtr& a, const ComponentPtr& b)
                     { return a->GetPriority() < b->GetPriority(); });
}

void Component::SetListLayout(int flags)
{
    m_layout = LayoutPtr(new ListLayout(flags, 0));
    DoLayout();
}

math::Vec2 Component::GetTopLeftInset() const
{
    if (!m_border)
        return math::Vec2(0, 0);
    return math::Vec2(m_border->GetLeft(), m_border->GetTop());
}

math::Vec2 Component::GetInsetSum() const
{
    if (!m_border)
        return math::Vec2(0, 0);
    return math::Vec2(m_border->GetLeft() + m_border->GetRight(),
                      m_border->GetTop() + m_border->GetBottom());
}

math::Vec2 Component::GetOuterSize() const
{
    if (!m_border)
        return m_size;
    return math::Vec2(m_size.x + m_border->GetLeft() + m_border->GetRight(),
                      m_size.y + m_border->GetTop() + m_border->GetBottom());
}

void Component::SetFillParent(bool fillParent)
{
    if (fillParent == m_fillParent)
        return;
    m_fillParent = fillParent;
    // Has an effect only when switched on; switching off leaves size and position as they are.
    OnParentResized();
}

bool Component::Contains(const math::Vec2& point) const
{
    const math::Vec2 local = math::TransformPointAffine(GetTransform(), point);
    return InSpan(local.x, 0, m_size.x) && InSpan(local.y, 0, m_size.y);
}

bool Component::ContainsWithBorder(const math::Vec2& point) const
{
    const math::Vec2 local = math::TransformPointAffine(GetTransform(), point);
    const math::Vec2 topLeft = GetTopLeftInset();
    // Leaves the size plus the right and bottom insets: width 100 with insets 4 and 6 gives 110 -
    // 4 = 106, so x may run from -4 to 106.
    const math::Vec2 bottomRight = GetOuterSize() - topLeft;
    return InSpan(local.x, -topLeft.x, bottomRight.x) && InSpan(local.y, -topLeft.y, bottomRight.y);
}

math::Vec2 Component::ParentToLocal(const Component& child, const math::Vec2& point)
{
    return point - child.m_position - child.GetTopLeftInset();
}

bool Component::IsMouseOver() const
{
    return m_hovered && Contains(input::Input::GetInstance()->GetMousePos());
}

void Component::SetHovered(bool hovered)
{
    const bool was = m_hovered;
    m_hovered = hovered;
    // Only a change calls the hooks, so repeating the same state does not restart the tooltip
    // delay.
    if (!was && hovered)
        OnHoverEnter();
    else if (was && !hovered)
        OnHoverLeave();
}

} // namespace gui
