#pragma once

#include "app/Entity.h"
#include "gui/Component.h"
#include "input/ButtonInput.h"
#include "math/Vector4.h"
#include "script/Attributes.h"
#include "script/TypedAttributes.h"
#include "util/Singleton.h"

#include <memory>
#include <vector>

namespace util
{
class Random;
}

namespace app
{

class Background;

// The application's own GUI component, "GUI" under "App" (the root's "GUI" is the GUI root).
// While "trapUser" is true neither "exit" nor closing the window ends the program.
class AppGUI : public gui::Component
{
public:
    AppGUI();
    ~AppGUI() override;

    bool IsUserTrapped() const { return m_trapUser.Get(); }

    // Scene files are not read yet: the request is only noted in the log.
    void LoadScene(util::String name, bool quiet);
    // There are no menus yet.
    void CloseMenus() {}
    // Until there are windows and a menu bar, a rebuild only counts itself.
    void Rebuild() { ++m_rebuildCount; }
    int GetRebuildCount() const { return m_rebuildCount; }
    // Joints are shown while the simulation is paused, and while it runs when
    // "drawHingesWhenRunning" says so.
    bool ShouldDrawJoints() const;

private:
    script::AttribHandle<bool> m_trapUser;
    script::AttribHandle<bool> m_drawHingesWhenRunning;
    int m_rebuildCount = 0;
};

using AppGUIPtr = util::SharedPtr<AppGUI>;

// "App": the application, a component that fills the GUI root's application layer below
// the windows. It updates the scene once per frame. Until the scene is drawn its drawing is
// the scene drawer's clear, so that every frame starts black.
class App : public gui::Component, public util::Singleton<App>
{
public:
    App();
    ~App() override;

    void DrawComp() override;
    // The scene's update, then the children's.
    void Update(math::real dt) override;

    AppGUI& GetGUI() const { return *m_gui; }
    Background& GetBackground() const { return *m_background; }

    // A random colour for a new entity, opaque.
    math::Vec4 GetNewColor();
    // The generator behind the colours and the boolean tools' jitter; tests seed their own.
    util::Random& GetRandom() { return *m_random; }
    void SetRandom(std::unique_ptr<util::Random> random);
    // World units per window pixel at the scene camera's present view.
    math::real GetPixelSize() const;
    // The pointer in world coordinates, through the scene camera's present view.
    math::Vec2 GetMousePos() const;
    // "language": the name of the language whose texts are shown.
    util::String GetLanguage() const { return m_language.Get(); }
    // "lineWidth": the width of drawn lines, in pixels.
    math::real GetLineWidth() const { return m_lineWidth.Get(); }
    // World units per screen centimetre, at 86 pixels per inch.
    math::real GetCentimeter() const;
    // The size of new joints: a screen centimetre.
    math::real GetCentimeter2() const { return GetCentimeter(); }
    // "borderWidth" (in screen centimetres) in world units.
    math::real GetBorderWidth() const;

    // The shapes' debug overlays, all off; plain switches until the application shell
    // publishes them as "drawOBBs", "drawMapOBBs", "drawBCs" and "drawVertices".
    struct DebugDrawing
    {
        bool drawOBBs = false;
        bool drawMapOBBs = false;
        bool drawBCs = false;
        bool drawVertices = false;
    };
    DebugDrawing& GetDebugDrawing() { return m_debugDrawing; }

    // The entities whose mirror chords fired, gathered by chord: equal key sets and toggle
    // flags share one set. Until the application mirrors them, the requests are only kept.
    struct MirrorRequest
    {
        input::ButtonInput chord;
        EntitySet entities;
    };
    void RequestMirror(const input::ButtonInput& chord, const EntityPtr& entity);
    const std::vector<MirrorRequest>& GetMirrorRequests() const { return m_mirrorRequests; }

    // A first run's start-up is done; the start layout of the windows comes with the menu bar.
    void StartupDone() { m_startupDone = true; }
    bool IsStartupDone() const { return m_startupDone; }
    // The windows and menus built anew, with the texts of the current language.
    void RebuildGUI() { m_gui->Rebuild(); }
    // What exit calls that has nothing to do yet: the scene saved at exit.
    void SaveOnExit() {}

private:
    void LoadLanguage();

    AppGUIPtr m_gui;
    util::SharedPtr<Background> m_background;
    script::AttribHandle<util::String> m_language;
    script::AttribHandle<float> m_lineWidth;
    script::AttribHandle<float> m_borderWidth;
    std::unique_ptr<util::Random> m_random;
    std::vector<MirrorRequest> m_mirrorRequests;
    bool m_startupDone = false;
    DebugDrawing m_debugDrawing;
};

} // namespace app
