#pragma once

#include "math/BoundingBox2.h"
#include "math/Matrix3.h"
#include "math/Vec2List.h"
#include "math/Vector2.h"
#include "math/Vector4.h"

#include <string>
#include <vector>

namespace gui
{
class Component;
class LabeledSlider;
} // namespace gui

namespace input
{
class ButtonInput;
}

namespace script
{
class ClassObject;
}

namespace util
{
class Random;
template <class T> class SharedPtr;
using String = std::string;
} // namespace util

namespace app
{

class Background;
class Entity;
class Grid;
class SceneDrawer;
class Widget;
using EntityPtr = util::SharedPtr<Entity>;
using WidgetPtr = util::SharedPtr<Widget>;
using WidgetList = std::vector<WidgetPtr>;

// What the code below the shell asks of the application: the sizes of the present view, the
// pointer, the colours of new entities and the world's drawing, then the application GUI's
// scenes, windows and menus. The shell implements it; nothing below includes the shell.
// Main thread only.
class Shell
{
public:
    // World units per GUI pixel at the scene camera's present view, and twice that. None of
    // the sizes is cached: each follows a zoom at once.
    virtual math::real GetPixelSize() const = 0;
    virtual math::real GetTwoPixels() const = 0;
    // World units per screen centimetre; the size of new joints, a screen centimetre.
    virtual math::real GetCentimeter() const = 0;
    virtual math::real GetCentimeter2() const = 0;
    // "borderWidth" (in screen centimetres) in world units.
    virtual math::real GetBorderWidth() const = 0;
    // The pointer in world coordinates, through the view the camera heads for; the same
    // through the grid.
    virtual math::Vec2 GetMousePos() const = 0;
    virtual math::Vec2 GetSnappedMousePos() const = 0;
    // The application's area in GUI units, which the world fills, and whether the pointer is
    // over it rather than over a window.
    virtual math::Vec2 GetAppSize() const = 0;
    virtual bool IsMouseOverApp() const = 0;
    // The scene camera's present view: its size in GUI units, the map from GUI to world
    // coordinates and the world box around it.
    virtual math::Vec2 GetViewSize() const = 0;
    virtual math::Mat3 GetGUIToWorld() const = 0;
    virtual math::BoundingBox2 GetVisibleBox() const = 0;

    // A random opaque colour for a new entity that stands out against the sky.
    virtual math::Vec4 GetNewColor() = 0;
    // The generator behind the colours and the boolean tools' jitter.
    virtual util::Random& GetRandom() = 0;
    // The entity mirrored with the others of the same chord at the next update.
    virtual void RequestMirror(const input::ButtonInput& chord, const EntityPtr& entity) = 0;
    // The previews of a clone being dragged and of a scale not yet applied go.
    virtual void DropEditPreviews() = 0;
    virtual SceneDrawer& GetSceneDrawer() = 0;
    virtual const Grid& GetGrid() const = 0;
    virtual Background& GetBackground() const = 0;
    // The background's sky colour as it is now.
    virtual math::Vec4 GetSkyColor() const = 0;
    // The water's outline of the last frame, which laser beams refract at.
    virtual const math::Vec2List& GetWaterSurface() = 0;
    // The published "App" and its "GUI", whose settings scene files carry.
    virtual script::ClassObject& GetAppObject() = 0;
    virtual script::ClassObject& GetGUIObject() = 0;

    // The application GUI's component: the parent of the pop-ups and the owner of the
    // callbacks bound to the shell (see ShellCallback.h).
    virtual gui::Component& GetGUIComponent() = 0;
    // A load pauses the simulation and is one undoable step; a save logs a failure. Unless
    // quiet, the name becomes the current file and the menus close. On return path holds the
    // completed file path.
    virtual void LoadScene(util::String& path, bool quiet) = 0;
    virtual void SaveScene(util::String& path, bool quiet) = 0;
    // "Loading" over the dimmed last frame, shown at once.
    virtual void ShowLoadingMessage() = 0;

    // The movable windows: a new one raised to the top; nothing for one that is not open.
    virtual void AddWindow(const WidgetPtr& window) = 0;
    // The container of the movable windows: a window dragged out of a menu moves into it.
    virtual util::SharedPtr<gui::Component> GetWindowLayer() const = 0;
    virtual void RemoveWindow(const util::SharedPtr<gui::Component>& window) = 0;
    // The open windows in the layer's order; the first of the identifier (exact,
    // case-sensitive), else null.
    virtual WidgetList GetWidgets() const = 0;
    virtual WidgetPtr FindWidget(const util::String& widgetID) const = 0;
    virtual void CloseWidget(const util::String& widgetID) = 0;
    virtual bool AreWidgetsVisible() const = 0;
    virtual void SetWidgetsVisible(bool visible) = 0;

    // "File" closes, "EntityOptions" gets a new body, every pop-up goes.
    virtual void CloseMenus() = 0;
    // The one pop-up, drawn above everything and hearing input first.
    virtual void AddPopup(const util::SharedPtr<gui::Component>& popup) = 0;
    // "level": 1 simple, 2 medium, 3 advanced.
    virtual int GetLevel() const = 0;
    // Every drag (or click) of the slider one undo step "UndoSliderChange".
    virtual void MakeSliderUndoable(const util::SharedPtr<gui::LabeledSlider>& slider) = 0;
    // An open "EntityOptions" re-fitted to its body, or else the menu bar opens it.
    virtual void RefreshEntityOptions() = 0;
    // Everything not selected but the ground plane selected instead, no step.
    virtual void InvertSelection() = 0;
    // The menus close, then every water particle goes; no step, no question.
    virtual void EraseWater() = 0;
    // Full screen at the desktop's size, or back to a resizable window.
    virtual void SetWindowMode() = 0;
    // Joints are shown while the simulation is paused, and while it runs when
    // "drawHingesWhenRunning" says so.
    virtual bool ShouldDrawJoints() const = 0;

protected:
    ~Shell() = default;
};

// The application, made on first use: building the scene makes the tools and the application.
Shell& GetShell();
// The application if it has been made, else null; nothing is made.
Shell* FindShell();

} // namespace app
