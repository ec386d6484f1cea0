/*
 * Holds the editing tools and decides which one is active. Three slots lie over each other: a tool
 * lent by a held hot key hides the override, and the override hides the selected tool. Slot writes
 * that may change the active tool go through Switch, which cancels and deactivates the outgoing
 * tool before the write and activates the incoming one after it. A hot key's press and release
 * share the held key, the press time and the momentary slot. Each Update runs the active tool and
 * then shows its cursor or icon.
 */
#include "app/tools/Tools.h"

#include "app/base/Settings.h"
#include "app/scene/Group.h"
#include "app/tools/BoxTool.h"
#include "app/tools/CSGBrushTool.h"
#include "app/tools/CSGTool.h"
#include "app/tools/ChainTool.h"
#include "app/tools/CircleTool.h"
#include "app/tools/CloneTool.h"
#include "app/tools/CutTool.h"
#include "app/tools/DragTool.h"
#include "app/tools/FixJointTool.h"
#include "app/tools/GearTool.h"
#include "app/tools/HingeTool.h"
#include "app/tools/HookTool.h"
#include "app/tools/MoveTool.h"
#include "app/tools/PanTool.h"
#include "app/tools/PlaneTool.h"
#include "app/tools/PolyTool.h"
#include "app/tools/RotateTool.h"
#include "app/tools/ScaleTool.h"
#include "app/tools/SketchTool.h"
#include "app/tools/SpringTool.h"
#include "gui/CursorManager.h"
#include "gui/GUI.h"
#include "input/KeyEvent.h"
#include "util/Assert.h"
#include "util/Time.h"

#include <GL/gl.h>

namespace app
{

namespace
{

const int kPriority = 50;
const rendering::Texture::ImageType kCursorImageType = {GL_RGBA, true, {1, 1, 1, 1, 1}};

// The texture of the name, loaded now; null when it shows no real image.
rendering::TextureProxy LoadRealTexture(const util::String& name)
{
    const rendering::TextureProxy texture =
        rendering::TextureManager::GetInstance()->Load(name, kCursorImageType);
    return rendering::UsableTexture(texture) ? texture : rendering::TextureProxy();
}

} // namespace

// The sketch tool starts as the selected one, without a call of Activate. m_selectedTool copies
// m_sketchTool, so it has to be declared after it in the class. A held key of 0 stands for none.
Tools::Tools()
    : input::InputListener(kPriority), m_moveTool(new MoveTool), m_cloneTool(new CloneTool),
      m_rotateTool(new RotateTool), m_panTool(new PanTool), m_sketchTool(new SketchTool),
      m_polyTool(new PolyTool), m_dragTool(new DragTool), m_planeTool(new PlaneTool),
      m_circleTool(new CircleTool), m_gearTool(new GearTool), m_boxTool(new BoxTool),
      m_chainTool(new ChainTool), m_springTool(new SpringTool), m_fixJointTool(new FixJointTool),
      m_hingeTool(new HingeTool), m_tracerTool(new TracerTool), m_scaleTool(new ScaleTool),
      m_cutTool(new CutTool), m_csgTool(new CSGTool), m_csgBrushTool(new CSGBrushTool),
      m_selectedTool(m_sketchTool), m_heldKey(0), m_keyDownTime(util::GetTime()),
      m_cursorRequested(false), m_cursorIconShown(false)
{
    // The keys are lower-case character codes, compared directly with the event's key. The clone,
    // rotate, pan and CSG tools have no entry, so GetHotKey returns 0 for them.
    const std::pair<char, ToolPtr> hotKeys[] = {
        {'a', m_planeTool},  {'b', m_csgBrushTool}, {'c', m_circleTool}, {'d', m_dragTool},
        {'e', m_tracerTool}, {'f', m_fixJointTool}, {'g', m_gearTool},   {'h', m_hingeTool},
        {'k', m_sketchTool}, {'m', m_moveTool},     {'n', m_chainTool},  {'p', m_polyTool},
        {'r', m_scaleTool},  {'s', m_springTool},   {'t', m_cutTool},    {'x', m_boxTool},
    };
    for (const auto& hotKey : hotKeys)
        m_hotKeys[hotKey.first] = hotKey.second;
    ReleaseAtExit();
}

// The map and the slots first, then the tools in the reverse of their making.
Tools::~Tools()
{
    // The map and the slots hold further references to the same tools. If they stayed, the order
    // of the loop below would not decide when a tool is destroyed.
    m_hotKeys.clear();
    m_momentaryTool = ToolPtr();
    m_overrideTool = ToolPtr();
    m_selectedTool = ToolPtr();
    ToolPtr* const tools[] = {
        &m_csgBrushTool, &m_csgTool,      &m_cutTool,    &m_scaleTool, &m_tracerTool,
        &m_hingeTool,    &m_fixJointTool, &m_springTool, &m_chainTool, &m_boxTool,
        &m_gearTool,     &m_circleTool,   &m_planeTool,  &m_dragTool,  &m_polyTool,
        &m_sketchTool,   &m_panTool,      &m_rotateTool, &m_cloneTool, &m_moveTool,
    };
    for (ToolPtr* tool : tools)
        *tool = ToolPtr();
}

ToolPtr Tools::GetActiveTool() const
{
    // The selected tool is the fallback, and SelectTool asserts that it is not null; Update and
    // UpdateCursor rely on this and use the result without a test.
    if (m_momentaryTool)
        return m_momentaryTool;
    if (m_overrideTool)
        return m_overrideTool;
    return m_selectedTool;
}

// The active tool again only writes the slot.
template <class Change> void Tools::Switch(Change change)
{
    // A copy of the pointer, so that the outgoing tool stays alive through its own Cancel and
    // Deactivate.
    const ToolPtr outgoing = GetActiveTool();
    if (outgoing)
    {
        outgoing->Cancel();
        outgoing->Deactivate();
    }
    change();
    // Asked anew, because a higher slot may still hide the one just written. If an override is set
    // while a hot key's tool is lent, the lent tool is both outgoing and incoming: it is
    // cancelled, deactivated and activated again.
    if (const ToolPtr incoming = GetActiveTool())
        incoming->Activate();
}

void Tools::SelectTool(const ToolPtr& tool)
{
    CODE_ASSERT(tool);
    const auto select = [this, &tool]
    {
        m_selectedTool = tool;
        // An override left in place would go on hiding the tool just selected. The momentary slot
        // is not touched, so a lent tool stays active until its key is released.
        m_overrideTool = ToolPtr();
    };
    // When the tool is already active, only the slots change, and a drag it has under way is not
    // cancelled.
    if (tool == GetActiveTool())
        select();
    else
        Switch(select);
}

void Tools::SetOverrideTool(const ToolPtr& tool)
{
    const auto set = [this, &tool] { m_overrideTool = tool; };
    // Null removes the override. It differs from the active tool, so it takes the Switch path,
    // which activates the tool that shows next.
    if (tool == GetActiveTool())
        set();
    else
        Switch(set);
}

ToolPtr Tools::GetToolForKey(int key) const
{
    const auto found = m_hotKeys.find(key);
    return found == m_hotKeys.end() ? ToolPtr() : found->second;
}

int Tools::GetHotKey(const ToolPtr& tool) const
{
    for (const auto& hotKey : m_hotKeys)
        if (hotKey.second == tool)
            return hotKey.first;
    return 0;
}

void Tools::OnKey(const input::KeyEvent& event)
{
    input::InputListener::OnKey(event);
    if (event.handled)
        return;
    if (event.pressed)
        OnHotKeyPress(event);
    else
        OnHotKeyRelease(event);
}

// The key's tool is lent at once; its release decides whether it stays.
void Tools::OnHotKeyPress(const input::KeyEvent& event)
{
    // One hot key at a time: further keys are ignored while one is held, so that the release still
    // meets the tool its own press lent.
    if (m_heldKey != 0 || event.ctrl)
        return;
    const ToolPtr tool = GetToolForKey(event.key);
    // The active tool's own key is left unhandled. The held key stays 0, so the release of that
    // key does nothing either.
    if (!tool || tool == GetActiveTool())
        return;
    Switch(
        [this, &event, &tool]
        {
            m_heldKey = event.key;
            m_keyDownTime = util::GetTime();
            m_momentaryTool = tool;
        });
    event.SetHandled(true);
}

// Held longer than a click, the tool was only lent; a tap selects it, which changes no
// active tool and so calls none.
void Tools::OnHotKeyRelease(const input::KeyEvent& event)
{
    // The release of a key that was ignored at its press must not end the loan of the held one.
    if (event.key != m_heldKey || !m_momentaryTool)
        return;
    const double held = util::GetTime() - m_keyDownTime;
    // With a tolerance of 0.3, a key held for 0.5 gives the previous tool back, while one held for
    // 0.1 keeps the new tool.
    if (held > gui::GUI::GetInstance()->GetClickTimeTolerance())
        Switch([this] { m_momentaryTool = ToolPtr(); });
    else
    {
        // Must come before the slot is cleared. The lent tool is still the active one here, so
        // SelectTool only writes its slots; cleared first, the slot would pass null and fail the
        // assertion there.
        SelectTool(m_momentaryTool);
        m_momentaryTool = ToolPtr();
    }
    // Reset after both outcomes, or OnHotKeyPress would refuse every later hot key.
    m_heldKey = 0;
    event.SetHandled(true);
}

void Tools::Update(math::real dt)
{
    util::PassOn("app/tools/Tools", __LINE__, "void app::Tools::Update(math::real)",
                 [this, dt]
                 {
                     // The tool runs first, so that the cursor and icon names are read from its
                     // state after this update.
                     GetActiveTool()->Update(dt);
                     UpdateCursor();
                 });
}

void Tools::UpdateCursor()
{
    if (!GetSettings().AreToolCursorsOn())
    {
        HideCursor();
        HideIcon();
        return;
    }
    const ToolPtr tool = GetActiveTool();
    const util::String cursor = tool->GetCursorName();
    // A cursor has precedence over an icon. HideIcon is not needed on this path, since ShowCursor
    // empties the GUI's icon itself once the texture has loaded.
    if (!cursor.empty())
    {
        ShowCursor(cursor);
        return;
    }
    HideCursor();
    const util::String icon = tool->GetIconName();
    if (icon.empty())
        HideIcon();
    else
        ShowIcon(icon);
}

// The pointer's own picture gives way to the cursor; a name without a real texture changes
// nothing.
void Tools::ShowCursor(const util::String& name)
{
    const rendering::TextureProxy texture = LoadRealTexture(name);
    if (!texture)
        return;
    // Remembered so that HideCursor withdraws only a cursor that was set from here.
    m_cursorRequested = true;
    gui::CursorManager::GetInstance()->SetCursor(this, texture);
    gui::GUI::GetInstance()->SetCursorIcon(rendering::TextureProxy());
}

void Tools::ShowIcon(const util::String& name)
{
    const rendering::TextureProxy texture = LoadRealTexture(name);
    if (!texture)
        return;
    gui::GUI::GetInstance()->SetCursorIcon(texture);
    m_cursorIconShown = true;
}

void Tools::HideCursor()
{
    if (!m_cursorRequested)
        return;
    gui::CursorManager::GetInstance()->RemoveCursor(this);
    m_cursorRequested = false;
}

void Tools::HideIcon()
{
    // UpdateCursor may come here on every frame. Without the flag it would each time clear the
    // GUI's icon, even one that was not set by ShowIcon.
    if (!m_cursorIconShown)
        return;
    gui::GUI::GetInstance()->SetCursorIcon(rendering::TextureProxy());
    m_cursorIconShown = false;
}

// The tools are stored as ToolPtr, which the slots and the map need, so this getter and those
// below cast back to the concrete type. The cast gives null for an object of another type.
util::SharedPtr<MoveTool> Tools::GetMoveTool() const
{
    return util::SharedPtrDynamicCast<MoveTool>(m_moveTool);
}

util::SharedPtr<CloneTool> Tools::GetCloneTool() const
{
    return util::SharedPtrDynamicCast<CloneTool>(m_cloneTool);
}

util::SharedPtr<RotateTool> Tools::GetRotateTool() const
{
    return util::SharedPtrDynamicCast<RotateTool>(m_rotateTool);
}

util::SharedPtr<PanTool> Tools::GetPanTool() const
{
    return util::SharedPtrDynamicCast<PanTool>(m_panTool);
}

util::SharedPtr<SketchTool> Tools::GetSketchTool() const
{
    return util::SharedPtrDynamicCast<SketchTool>(m_sketchTool);
}

util::SharedPtr<PolyTool> Tools::GetPolyTool() const
{
    return util::SharedPtrDynamicCast<PolyTool>(m_polyTool);
}

util::SharedPtr<DragTool> Tools::GetDragTool() const
{
    return util::SharedPtrDynamicCast<DragTool>(m_dragTool);
}

util::SharedPtr<PlaneTool> Tools::GetPlaneTool() const
{
    return util::SharedPtrDynamicCast<PlaneTool>(m_planeTool);
}

util::SharedPtr<CircleTool> Tools::GetCircleTool() const
{
    return util::SharedPtrDynamicCast<CircleTool>(m_circleTool);
}

util::SharedPtr<GearTool> Tools::GetGearTool() const
{
    return util::SharedPtrDynamicCast<GearTool>(m_gearTool);
}

util::SharedPtr<BoxTool> Tools::GetBoxTool() const
{
    return util::SharedPtrDynamicCast<BoxTool>(m_boxTool);
}

util::SharedPtr<ChainTool> Tools::GetChainTool() const
{
    return util::SharedPtrDynamicCast<ChainTool>(m_chainTool);
}

util::SharedPtr<SpringTool> Tools::GetSpringTool() const
{
    return util::SharedPtrDynamicCast<SpringTool>(m_springTool);
}

util::SharedPtr<FixJointTool> Tools::GetFixJointTool() const
{
    return util::SharedPtrDynamicCast<FixJointTool>(m_fixJointTool);
}

util::SharedPtr<HingeTool> Tools::GetHingeTool() const
{
    return util::SharedPtrDynamicCast<HingeTool>(m_hingeTool);
}

util::SharedPtr<TracerTool> Tools::GetTracerTool() const
{
    return util::SharedPtrDynamicCast<TracerTool>(m_tracerTool);
}

util::SharedPtr<ScaleTool> Tools::GetScaleTool() const
{
    return util::SharedPtrDynamicCast<ScaleTool>(m_scaleTool);
}

util::SharedPtr<CutTool> Tools::GetCutTool() const
{
    return util::SharedPtrDynamicCast<CutTool>(m_cutTool);
}

// Null while SetCSGToolSlots has put something other than a CSGTool in the member.
util::SharedPtr<CSGTool> Tools::GetCSGTool() const
{
    return util::SharedPtrDynamicCast<CSGTool>(m_csgTool);
}

util::SharedPtr<CSGBrushTool> Tools::GetCSGBrushTool() const
{
    return util::SharedPtrDynamicCast<CSGBrushTool>(m_csgBrushTool);
}

// Replaces the two members only. The hot key map and the selected, override and momentary slots
// keep their own pointers, so the 'b' key still leads to the tool made in the constructor, and no
// tool is cancelled or activated.
void Tools::SetCSGToolSlots(const ToolPtr& csgTool, const ToolPtr& csgBrushTool)
{
    m_csgTool = csgTool;
    m_csgBrushTool = csgBrushTool;
}

} // namespace app
