#pragma once

#include "gui/Border.h"
#include "gui/FontFormater.h"
#include "gui/Forward.h"
#include "gui/Layout.h"
#include "input/InputDelegator.h"
#include "math/Matrix3.h"
#include "math/Vector2.h"
#include "math/Vector4.h"
#include "util/Callback.h"
#include "util/CallbackSet.h"

#include <map>

namespace gui
{

// A node of the GUI tree: a rectangle with a border, an optional layout that places its
// children, children drawn on top of it and a colour multiplier for its whole subtree. Its
// children are its input listeners, so every event that reaches it reaches all of them.
// The position is the top-left corner of the outer box (content plus border) in the parent's
// local coordinates; the size is the content's. Local coordinates start at the content's
// top-left corner, y downward.
class Component : public input::InputDelegator
{
public:
    // The layout may be null: the children then keep the places they are given.
    explicit Component(const LayoutPtr& layout);
    ~Component() override;

    // Asks the parent; a top-level window raises itself instead.
    virtual void BringToFront();
    // Tints by the colour multiplier, then DrawComp and DrawChildren.
    virtual void Draw();
    // Each child in its own frame, later children over earlier ones.
    virtual void DrawChildren();
    // The component's own look; the border by default.
    virtual void DrawComp();
    virtual void Update(math::real dt);
    // Maps GUI coordinates to local ones; a dead parent counts as the identity.
    virtual math::Mat3 GetTransform() const;
    // Moving lays out again as a resize does.
    virtual void SetPosition(const math::Vec2& position);
    // Raised to the minimum size; a NaN side takes the minimum's.
    virtual void SetSize(const math::Vec2& size);
    // Stored only: the size stays as it is.
    virtual void SetMinSize(const math::Vec2& minSize);
    virtual void SetMaxSize(const math::Vec2& maxSize);
    // Hands the children that are not excluded to the layout.
    virtual void DoLayout();
    // Lays out, passes the resize down to the children and up to the parent, then calls the
    // resize callbacks.
    virtual void OnResize();
    virtual void Relayout();
    // A fill-parent component takes the parent's size at (0, 0), without a border.
    virtual void OnParentResized();
    virtual void OnHoverEnter();
    virtual void OnHoverLeave();

    // Moves the child to the end when it is a child already.
    void AddChild(ComponentPtr child);
    // A component that is no child is only dropped as a listener.
    void RemoveChild(ComponentPtr child);
    void RemoveAllChildren();
    bool HasChild(const ComponentPtr& child) const;
    void SetParent(const ComponentWeakPtr& parent);
    // Lays out and sorts when children were added since the last call.
    void ValidateLayout();
    // Without a layout: by ascending listener priority, equal ones in the order added.
    void SortChildren();

    const ComponentList& GetChildren() const { return m_children; }
    const ComponentWeakPtr& GetParent() const { return m_parent; }
    const LayoutPtr& GetLayout() const { return m_layout; }
    // Stored only: the caller lays out when the new layout should count.
    void SetLayout(const LayoutPtr& layout) { m_layout = layout; }
    // A row or column layout of these flags without spacing in place of the layout.
    void SetListLayout(int flags);

    const math::Vec2& GetPosition() const { return m_position; }
    const math::Vec2& GetSize() const { return m_size; }
    const math::Vec2& GetMinSize() const { return m_minSize; }
    const math::Vec2& GetMaxSize() const { return m_maxSize; }
    // The border's left and top insets; 0 without a border.
    math::Vec2 GetTopLeftInset() const;
    // Left plus right and top plus bottom; 0 without a border.
    math::Vec2 GetInsetSum() const;
    // The size plus all four insets.
    math::Vec2 GetOuterSize() const;

    const BorderPtr& GetBorder() const { return m_border; }
    // Stored only; the owner calls OnResize when the new insets should count.
    void SetBorder(const BorderPtr& border) { m_border = border; }

    bool IsFillParent() const { return m_fillParent; }
    void SetFillParent(bool fillParent);
    bool IsPropagatingResize() const { return m_propagateResize; }
    // The layouts switch it off on the children they place.
    void SetPropagateResize(bool propagate) { m_propagateResize = propagate; }
    bool IsExcludedFromLayout() const { return m_excludeFromLayout; }
    void SetExcludeFromLayout(bool exclude) { m_excludeFromLayout = exclude; }

    const math::TVector4<float>& GetColor() const { return m_color; }
    void SetColor(const math::TVector4<float>& color) { m_color = color; }

    // Hit tests in GUI coordinates against the content box and against the outer box,
    // edges included; a negative size spans the other way.
    bool Contains(const math::Vec2& point) const;
    bool ContainsWithBorder(const math::Vec2& point) const;
    // Hovered, and the pointer inside the content box.
    bool IsMouseOver() const;

    // The child's position and top-left inset taken off: a point of the parent's inner frame
    // in the child's.
    static math::Vec2 ParentToLocal(const Component& child, const math::Vec2& point);

    // Only the GUI root's hover pass sets it.
    void SetHovered(bool hovered);
    bool IsHovered() const { return m_hovered; }
    double GetHoverChangeTime() const { return m_hoverChangeTime; }

    // Shown near the pointer after 0.7 s of hover, fading in and out; a tooltip on show is a
    // child of the GUI root's tooltip layer. A new one, or null, withdraws the old one.
    void SetTooltip(ComponentPtr tooltip);
    // The look and feel's tooltip box of the text; the text comes translated.
    void SetTooltip(const util::String& text);
    const ComponentPtr& GetTooltip() const { return m_tooltip; }

    // The style that components drawing text start from.
    const TextStyle& GetTextStyle() const { return m_textStyle; }
    void SetTextStyle(const TextStyle& style) { m_textStyle = style; }

    // Called at the end of every OnResize.
    util::CallbackSet& GetResizeCallbacks() { return m_resizeCallbacks; }

private:
    void RemoveSortCallback(Component* child);
    void UpdateTooltip();
    void ShowTooltip(Component& layer);
    void SetTooltipAlpha(double alpha);

    // What the hover pass reads of every component on every pointer move, side by side.
    math::Vec2 m_position;
    math::Vec2 m_size;
    bool m_hovered;
    BorderPtr m_border;
    ComponentList m_children;
    math::Vec2 m_minSize;
    math::Vec2 m_maxSize;
    bool m_fillParent;
    bool m_propagateResize;
    ComponentWeakPtr m_parent;
    TextStyle m_textStyle;
    LayoutPtr m_layout;
    bool m_excludeFromLayout;
    math::TVector4<float> m_color;
    ComponentPtr m_tooltip;
    double m_hoverChangeTime;
    util::CallbackSet m_resizeCallbacks;
    bool m_layoutDirty;
    // The re-sort callback each child holds in its priority-changed set, taken back when
    // the child leaves, so that re-adding does not pile them up.
    std::map<const Component*, util::CallbackPtr> m_sortCallbacks;
};

} // namespace gui
