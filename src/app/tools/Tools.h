#pragma once

#include "app/tools/Tool.h"
#include "util/Singleton.h"

#include <map>

namespace app
{

class BoxTool;
class ChainTool;
class CircleTool;
class CloneTool;
class CSGBrushTool;
class CSGTool;
class CutTool;
class DragTool;
class FixJointTool;
class GearTool;
class HingeTool;
class MoveTool;
class PanTool;
class PlaneTool;
class PolyTool;
class RotateTool;
class ScaleTool;
class SketchTool;
class SpringTool;
class TracerTool;

// The tool switcher: it owns one instance of every tool and decides the active one, the
// momentary tool (held by its hot key) if there is one, else the override tool (set for one
// drag), else the selected tool. A hot key tapped selects its tool; held longer than a click
// it lends the tool only while it is down. Once per frame it shows the active tool's cursor
// or icon at the pointer.
class Tools : public input::InputListener, public util::Singleton<Tools>
{
public:
    Tools();
    ~Tools() override;

    ToolPtr GetActiveTool() const;
    // The tool the active one falls back to once the momentary and override tools are gone.
    const ToolPtr& GetSelectedTool() const { return m_selectedTool; }
    // The selected tool drops the override; the tool must not be null.
    void SelectTool(const ToolPtr& tool);
    // Null clears it.
    void SetOverrideTool(const ToolPtr& tool);
    const ToolPtr& GetOverrideTool() const { return m_overrideTool; }
    // Null for a key without a tool.
    ToolPtr GetToolForKey(int key) const;
    // The lowest key bound to the tool; 0 for none.
    int GetHotKey(const ToolPtr& tool) const;

    void OnKey(const input::KeyEvent& event) override;
    // The active tool's update, then its cursor or icon; an exception is noted and passed on.
    void Update(math::real dt);

    // Each tool as its own class.
    util::SharedPtr<MoveTool> GetMoveTool() const;
    util::SharedPtr<CloneTool> GetCloneTool() const;
    util::SharedPtr<RotateTool> GetRotateTool() const;
    util::SharedPtr<PanTool> GetPanTool() const;
    util::SharedPtr<SketchTool> GetSketchTool() const;
    util::SharedPtr<PolyTool> GetPolyTool() const;
    util::SharedPtr<DragTool> GetDragTool() const;
    util::SharedPtr<PlaneTool> GetPlaneTool() const;
    util::SharedPtr<CircleTool> GetCircleTool() const;
    util::SharedPtr<GearTool> GetGearTool() const;
    util::SharedPtr<BoxTool> GetBoxTool() const;
    util::SharedPtr<ChainTool> GetChainTool() const;
    util::SharedPtr<SpringTool> GetSpringTool() const;
    util::SharedPtr<FixJointTool> GetFixJointTool() const;
    util::SharedPtr<HingeTool> GetHingeTool() const;
    util::SharedPtr<TracerTool> GetTracerTool() const;
    util::SharedPtr<ScaleTool> GetScaleTool() const;
    util::SharedPtr<CutTool> GetCutTool() const;
    util::SharedPtr<CSGTool> GetCSGTool() const;
    util::SharedPtr<CSGBrushTool> GetCSGBrushTool() const;
    // The boolean tools' slots, for tests that put a tool of another class there; the hot
    // keys keep the tools they had.
    void SetCSGToolSlots(const ToolPtr& csgTool, const ToolPtr& csgBrushTool);

private:
    // Replaces the active tool through the given change of the slots: the outgoing tool is
    // cancelled and deactivated, the one active afterwards activated.
    template <class Change> void Switch(Change change);
    void OnHotKeyPress(const input::KeyEvent& event);
    void OnHotKeyRelease(const input::KeyEvent& event);
    void UpdateCursor();
    void ShowCursor(const util::String& name);
    void ShowIcon(const util::String& name);
    void HideCursor();
    void HideIcon();

    ToolPtr m_moveTool;
    ToolPtr m_cloneTool;
    ToolPtr m_rotateTool;
    ToolPtr m_panTool;
    ToolPtr m_sketchTool;
    ToolPtr m_polyTool;
    ToolPtr m_dragTool;
    ToolPtr m_planeTool;
    ToolPtr m_circleTool;
    ToolPtr m_gearTool;
    ToolPtr m_boxTool;
    ToolPtr m_chainTool;
    ToolPtr m_springTool;
    ToolPtr m_fixJointTool;
    ToolPtr m_hingeTool;
    ToolPtr m_tracerTool;
    ToolPtr m_scaleTool;
    ToolPtr m_cutTool;
    ToolPtr m_csgTool;
    ToolPtr m_csgBrushTool;

    ToolPtr m_selectedTool;
    ToolPtr m_overrideTool;
    ToolPtr m_momentaryTool;
    std::map<int, ToolPtr> m_hotKeys;
    int m_heldKey;
    double m_keyDownTime;
    bool m_cursorRequested;
    bool m_cursorIconShown;
};

using ToolsPtr = util::SharedPtr<Tools>;

} // namespace app
