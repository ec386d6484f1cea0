#pragma once

#include "PublishedSceneObjects.h"
#include "SceneFixture.h"

#include "app/App.h"
#include "app/AppGUI.h"
#include "app/files/Serializer.h"
#include "app/tools/SketchTool.h"
#include "app/tools/Tool.h"
#include "app/tools/Tools.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/KeyEvent.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace apptest
{

// Notes the keys and clicks it hears and whether it was told to cancel; takes none of them.
class HearingTool : public app::Tool
{
public:
    explicit HearingTool(std::vector<util::String>& log) : m_log(log) {}

    util::String GetName() const override { return "hearing"; }
    void OnKey(const input::KeyEvent& event) override
    {
        m_log.push_back("OnKey");
        app::Tool::OnKey(event);
    }
    void OnClick(const input::ClickEvent&) override { m_log.push_back("OnClick"); }
    void Cancel() override
    {
        m_log.push_back("Cancel");
        app::Tool::Cancel();
    }

private:
    std::vector<util::String>& m_log;
};

inline bool Heard(const std::vector<util::String>& log, const char* call)
{
    return std::find(log.begin(), log.end(), call) != log.end();
}

// The application's GUI with the hearing tool active and the simulation paused; the windows,
// pop-ups, the simulation's run and the reader's loaded group (which holds what a paste made) are
// tidied after.
class ShellTest : public SceneTest
{
protected:
    ShellTest()
        : m_gui(app::App::GetInstance()->GetGUI()), m_tools(*app::Tools::GetInstance()),
          m_tool(new HearingTool(m_log))
    {
        m_tools.SelectTool(m_tool);
        m_sim.m_running->Set(false);
    }
    ~ShellTest() override
    {
        m_gui.CloseMenus();
        for (const app::WidgetPtr& window : m_gui.GetWidgets())
            m_gui.RemoveWindow(window);
        m_tools.SelectTool(m_tools.GetSketchTool());
        m_sim.m_running->Set(false);
        input::Input::GetInstance()->OnMouseMove(
            input::MouseMoveEvent(math::Vec2(0, 0), math::Vec2()));
        app::Serializer::GetInstance()->BeginReading();
    }

    // The selection holds exactly these.
    void Select(std::initializer_list<app::EntityPtr> entities,
                std::initializer_list<physics::ParticlePtr> particles = {})
    {
        app::Group& selection = *m_scene.m_selection;
        selection.m_entities.clear();
        selection.m_particles.clear();
        for (const app::EntityPtr& entity : entities)
            selection.Add(entity);
        for (const physics::ParticlePtr& particle : particles)
            selection.AddParticle(particle);
    }

    PublishedSceneObjects m_published;
    app::AppGUI& m_gui;
    app::Tools& m_tools;
    std::vector<util::String> m_log;
    const util::SharedPtr<HearingTool> m_tool;
};

} // namespace apptest
