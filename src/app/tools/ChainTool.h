#pragma once

#include "app/tools/Tool.h"
#include "math/Vector2.h"
#include "math/Vector4.h"
#include "physics/body/Geom.h"

namespace app
{

class Chain;
class ChainTemplate;
class HingeEntity;
class Snapshot;
using HingeEntityPtr = util::SharedPtr<HingeEntity>;

// Lays a chain of links along a left drag, one link per 0.8 screen centimetres of path, each
// hinged to the next; the links are in the scene and simulated while the drag lasts. The first
// link is hinged to what lies under the start, and the release hinges the last one to what
// lies under the pointer, closes a loop on the first link or leaves the chain hanging free.
// Links are small circles, or copies of a template link picked from the scene. Holding Shift
// freezes the chain; its release lays a straight run toward the pointer. The whole chain is
// one undo step "UndoChain", also when Escape or a tool switch ends the drag early.
class ChainTool : public Tool
{
public:
    ChainTool();
    ~ChainTool() override;

    // Escape during a drag cancels; a release of Shift extends the chain to the pointer.
    void OnKey(const input::KeyEvent& event) override;
    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    // The rest of the path, too short for a link yet.
    void Draw(const DrawInfo& info) override;
    // Keeps what was laid as one step and the template for the next drag.
    void Cancel() override;
    bool AllowsSelect() const override { return false; }
    util::String GetName() const override { return "chain"; }

    // As many whole links as fit between the chain's end and the grid-snapped target.
    void ExtendTo(math::Vec2 target);
    // ExtendTo with circle links.
    void AddDefaultLinks(math::Vec2 target);

    // A template from a copy of the group, not in the scene; null when the group does not
    // hold exactly two hinges to the outside at anchors apart.
    static util::SharedPtr<ChainTemplate> UseAsChain(GroupPtr group);
    // Whether UseAsChain would make a template of the group.
    static bool CanUseAsChain(GroupPtr group);
    // The next chain is made of circles again.
    void ResetTemplate();

    // Null means circle links.
    util::SharedPtr<ChainTemplate> m_template;

private:
    // Until the start is settled the measuring point follows the pointer inside the start
    // shape; false while it does.
    bool SettleStart(const math::Vec2& target);
    void AddTemplateLinks(const math::Vec2& target);
    // The chain's end hinged to what lies under the end point.
    void SettleEnd(const math::Vec2& end);
    // A hinge of the chain's colour that joins the chain and the scene.
    void AddChainHinge(const HingeEntityPtr& hinge);

    physics::GeomPtr m_startGeom;
    bool m_startFixed;
    HingeEntityPtr m_firstHinge;
    physics::GeomPtr m_firstLinkGeom;
    util::SharedPtr<Snapshot> m_snapshot;
    util::SharedPtr<Chain> m_chain;
    math::Vec4 m_linkColor;
    math::Vec4 m_hingeColor;
    math::Vec2 m_lastPoint;
    HingeEntityPtr m_lastHinge;
};

using ChainToolPtr = util::SharedPtr<ChainTool>;

} // namespace app
