#pragma once

#include "app/base/Settings.h"
#include "app/widgets/MenuBar.h"
#include "app/widgets/Widget.h"
#include "gui/Component.h"
#include "input/GeneralEvent.h"
#include "script/TypedAttributes.h"

#include <vector>

namespace gui
{
class LabeledSlider;
}

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;
class ForceRenderingAttribs;
class Snapshot;
class Tool;

// The application's own GUI component, "GUI" under "App" (the root's "GUI" is the GUI root):
// the interface settings, the layer of the movable windows, the layer of the pop-ups above it
// and the menu bar. While "trapUser" is true neither "exit" nor closing the window ends the
// program; scene code may not set it. It covers the application and hands the pointer and
// keys, after its own listeners (the tool switcher among them), to the active tool; what no
// tool takes it uses itself: a drag picks a tool for itself, a click selects, Delete erases
// the selection. Its own keys (zoom, start, copy and paste, undo...) come before the tool's.
// Main thread only.
class AppGUI : public gui::Component
{
public:
    // Needs neither the GUI root nor a window: the application is made inside the scene's
    // construction, and start-up's rebuild after the window gives the real sizes.
    // Creates "GUI"'s attributes in the settings first.
    explicit AppGUI(Settings& settings);
    ~AppGUI() override;

    // The settings, then one "Scene.addWidget" per open window without a group, so that the
    // configuration reopens the free windows.
    script::ExpressionPtr ToExpression() const override;
    bool AppendStatements(util::String& code) const override;

    void OnMouseMove(const input::MouseMoveEvent& event) override;
    void OnKey(const input::KeyEvent& event) override;
    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    void OnClick(const input::ClickEvent& event) override;
    // The children, the autosave when "autosaveTime" has passed since the last one (a failure
    // is logged and waits for the next period), then the tool switcher.
    void Update(math::real dt) override;
    void Draw() override;

    // The tool that takes a left drag starting at the world point from an active tool that
    // allows selecting: on the selection the move tool (Ctrl: the clone tool), or the drag
    // tool for the only selected shape while the simulation runs; null elsewhere.
    util::SharedPtr<Tool> ChooseSelectionTool(const math::Vec2& point,
                                              const input::ModifierKeys& held) const;

    // "zoomFactor": one wheel notch or zoom step zooms by 2 to this power.
    math::real GetZoomFactor() const { return m_settings.GetZoomFactor(); }
    bool IsUserTrapped() const { return m_settings.IsUserTrapped(); }
    // "toolSpecificCursors": the active tool's cursor or icon at the pointer.
    bool AreToolCursorsOn() const { return m_settings.AreToolCursorsOn(); }
    // "allowDrawSelect": a drawn shape that encloses entities selects them.
    bool IsDrawSelectAllowed() const { return m_settings.IsDrawSelectAllowed(); }
    // "dragUndo": a drag of the drag tool is an undo step.
    bool IsDragUndoOn() const { return m_settings.IsDragUndoOn(); }
    // "level": 1 simple, 2 medium, 3 advanced.
    int GetLevel() const { return m_settings.GetLevel(); }
    // The outline generator of textures: tolerance, least area, shrink.
    math::real GetGeomGenTolerance() const { return m_settings.GetGeomGenTolerance(); }
    math::real GetGeomGenMinArea() const { return m_settings.GetGeomGenMinArea(); }
    math::real GetGeomGenShrink() const { return m_settings.GetGeomGenShrink(); }
    // "useHSL": colour choosers offer lightness instead of value.
    bool IsHSLUsed() const { return m_settings.IsHSLUsed(); }

    // A load pauses the simulation (also when it fails) and is one undoable step,
    // "UndoLoadScene"; a save writes the scene and logs a failure. Unless quiet, the name as
    // given becomes the current file, the menus close and a save logs where it went. On
    // return path holds the completed file path (a configuration script keeps its name; a
    // load turns backslashes into slashes). Both requests are kept, with whether scene code
    // made them.
    struct SceneRequest
    {
        util::String name;
        bool quiet;
        bool fromSceneCode;
    };
    void LoadScene(util::String& path, bool quiet);
    // Whether the scene was written; a failure is logged.
    bool SaveScene(util::String& path, bool quiet);
    const std::vector<SceneRequest>& GetLoadRequests() const { return m_loadRequests; }
    const std::vector<SceneRequest>& GetSaveRequests() const { return m_saveRequests; }
    // "Loading" and "PleaseWait" over the dimmed last frame, drawn and shown at once under
    // the renderer's drawing lock, while a scene loads or the window is made anew. A failure
    // is logged; the GL state, the swap and the lock are seen to all the same.
    void ShowLoadingMessage();
    // A first scene file or configuration script opens (the rest is ignored); images become
    // the texture of the shape under the pointer, or else each a new selected box 400 screen
    // pixels tall scattered around it; one "UndoTexture" step when any image took.
    void OnFilesDropped(const util::StringList& files);
    // Full screen at the desktop's size, or back to a resizable window of at most 1024 x 768.
    void SetWindowMode();

    // The menu bar made anew, then every open window's body.
    void Rebuild();
    int GetRebuildCount() const { return m_rebuildCount; }
    const MenuBarPtr& GetMenuBar() const { return m_menuBar; }
    // "Forces": how force arrows are drawn; unpublished, so no script reaches it.
    ForceRenderingAttribs& GetForces() const { return *m_forceRenderingAttribs; }
    const gui::ComponentPtr& GetWindowLayer() const { return m_windowLayer; }
    const gui::ComponentPtr& GetPopupLayer() const { return m_popupLayer; }
    // Seconds, by util::GetTime; the construction's time until the first autosave.
    double GetLastAutosaveTime() const { return m_lastAutosaveTime; }

    // A child of the window layer, raised to the top.
    void AddWindow(const WidgetPtr& window);
    // Nothing for a window that is not open.
    void RemoveWindow(const gui::ComponentPtr& window);
    // Whether the window layer is shown; showing it puts it above the bar and the pop-ups.
    bool AreWidgetsVisible() const;
    void SetWidgetsVisible(bool visible);
    // The open windows in the layer's order.
    WidgetList GetWidgets() const;
    // The first open window of the identifier (exact, case-sensitive), else null.
    WidgetPtr FindWidget(const util::String& widgetID) const;
    void CloseWidget(const util::String& widgetID);
    // "File" closes, "EntityOptions" gets a new body, every pop-up goes.
    void CloseMenus();
    // The one pop-up, drawn above everything and hearing input first.
    void AddPopup(const gui::ComponentPtr& popup);
    // The text in a window centred in the application window, as the one pop-up.
    void ShowPopupMessage(const util::String& text);
    // The placements of app/widgets/PopupPlacement.h.
    static void CenterComponent(const gui::ComponentPtr& component);
    static void PlaceAtMouse(const util::SharedPtr<const gui::Component>& parent,
                             const gui::ComponentPtr& popup);
    // An open "EntityOptions" re-fitted to its body.
    void UpdateEntityOptions();
    // That, or the menu bar opens it.
    void RefreshEntityOptions();
    // The menu bar's windows in their start layout.
    void ResetWidgets();
    // Every drag (or click) of the slider one undo step "UndoSliderChange".
    void MakeSliderUndoable(const util::SharedPtr<gui::LabeledSlider>& slider);
    // Joints are shown while the simulation is paused, and while it runs when
    // "drawHingesWhenRunning" says so.
    bool ShouldDrawJoints() const;
    // A new reference to the scene's selection.
    static GroupPtr GetSelection();
    // All water gone, no step.
    void EraseWater();
    // Everything not selected but the ground plane selected instead, no step.
    void InvertSelection();
    // Every entity but the ground plane, then all water, joins the selection, no step.
    void SelectAll();

private:
    // The window's drops and the core's loading notice come here while this lives.
    void InstallShellHandlers();
    // The tool for a drag start that the active tool left; null for none.
    util::SharedPtr<Tool> ChooseFallbackTool(const input::DragEvent& event,
                                             const math::Vec2& point) const;
    // Two-button and middle-button drags move the view one step at a time.
    bool PanStep(const input::DragEvent& event);
    void SelectByClick(const input::ClickEvent& event, const math::Vec2& point);
    // The application's keys, before the active tool hears the press.
    void OnShellKey(const input::KeyEvent& event);
    void OnEscape(const input::KeyEvent& event);
    void EraseSelectionByKey(const input::KeyEvent& event);
    void OnSliderChangeBegin();
    void OnSliderChangeEnd();

    Settings& m_settings;
    util::SharedPtr<ForceRenderingAttribs> m_forceRenderingAttribs;
    gui::ComponentPtr m_windowLayer;
    gui::ComponentPtr m_popupLayer;
    double m_lastAutosaveTime;
    util::SharedPtr<Snapshot> m_sliderSnapshot;
    MenuBarPtr m_menuBar;
    int m_rebuildCount = 0;
    std::vector<SceneRequest> m_loadRequests;
    std::vector<SceneRequest> m_saveRequests;
};

using AppGUIPtr = util::SharedPtr<AppGUI>;

} // namespace app
