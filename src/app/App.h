#pragma once

#include "gui/Component.h"
#include "script/Attributes.h"
#include "util/Singleton.h"

namespace app
{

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

private:
    script::AttribHandle<bool> m_trapUser;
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

    // A first run's start-up is done; the start layout of the windows comes with the menu bar.
    void StartupDone() { m_startupDone = true; }
    bool IsStartupDone() const { return m_startupDone; }
    // What start-up and exit call that has nothing to do yet: the windows and menus, and the
    // scene saved at exit.
    void RebuildGUI() {}
    void SaveOnExit() {}

private:
    AppGUIPtr m_gui;
    bool m_startupDone = false;
};

} // namespace app
