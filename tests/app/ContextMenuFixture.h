#pragma once

#include "MenuFixture.h"
#include "SceneFixture.h"

#include "app/App.h"
#include "app/AppGUI.h"
#include "app/base/Language.h"
#include "app/entities/BoxEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/widgets/BackgroundMenu.h"
#include "app/widgets/ContextMenu.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/Menu.h"
#include "app/widgets/MenuManager.h"
#include "gui/components/Label.h"
#include "rendering/ShaderManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace apptest
{

// The menus in the program's English texts, over a scene the test fills and empties.
class ContextMenuTest : public MenuTest
{
protected:
    ContextMenuTest() : m_scene(*app::Scene::GetInstance()) {}

    void SetUp() override
    {
        MenuTest::SetUp();
        Files()->CreateDirectories(Files()->GetLanguageDir());
        std::filesystem::copy_file(util::String(VEXO_SOURCE_DIR) + "/data/language/English.cfg",
                                   Files()->GetLanguageDir() + "English.cfg");
        m_shadersOn = rendering::ShaderManager::s_shadersOn;
        renderingtest::ForgetService<app::Language>();
        app::InstallTranslation();
        m_scene.m_selectionChanged = false;
        m_appSize = app::App::GetInstance()->GetSize();
        app::App::GetInstance()->SetSize(math::Vec2(800, 600));
    }
    void TearDown() override
    {
        Clear();
        m_scene.GetCamera().Reset();
        m_scene.SetGravityGroup(app::GroupPtr());
        m_scene.ClearScene();
        m_scene.m_selection->m_entities.clear();
        m_scene.m_selection->m_particles.clear();
        m_scene.m_selectionChanged = false;
        m_scene.m_gravityRotationOffset->ResetToDefault();
        app::App::GetInstance()->SetSize(m_appSize);
        gui::SetTranslation(nullptr, nullptr);
        renderingtest::ForgetService<app::Language>();
        // Loading the language makes the resource manager, which sets it to its default.
        rendering::ShaderManager::s_shadersOn = m_shadersOn;
        MenuTest::TearDown();
    }

    static util::String T(const char* key) { return app::Language::GetInstance()->Translate(key); }
    // The text an entry shows: an icon button's label, or the label in a menu's row.
    static util::String EntryText(const gui::Component& entry)
    {
        if (dynamic_cast<const app::Menu*>(&entry))
            return Text(*entry.GetChildren().at(0)->GetChildren().at(1));
        return Text(*entry.GetChildren().at(1));
    }
    static std::vector<util::String> EntryTexts(const gui::Component& menu)
    {
        std::vector<util::String> texts;
        for (const gui::ComponentPtr& entry : menu.GetChildren())
            texts.push_back(EntryText(*entry));
        return texts;
    }
    static app::MenuManagerPtr BackgroundMenu()
    {
        const app::MenuManagerPtr menu =
            util::SharedPtrDynamicCast<app::MenuManager>(app::MakeBackgroundMenu());
        EXPECT_TRUE(menu);
        return menu;
    }
    static app::IconButton& Button(const gui::Component& menu, size_t index)
    {
        return dynamic_cast<app::IconButton&>(*menu.GetChildren().at(index));
    }
    // The selection-changed callbacks of the next frame.
    void NextFrame() { m_scene.Update(0); }
    // A box in the scene, grouped, which the camera may follow and gravity may turn with.
    app::GroupPtr AddedBoxGroup()
    {
        const app::EntityPtr box(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(math::Vec2(1, 1), math::Vec2(0, 0)))));
        m_scene.AddEntity(box);
        const app::GroupPtr group(new app::Group("members"));
        group->Add(box);
        return group;
    }
    // The open "EntityOptions" window and the context menu it shows.
    std::pair<app::WidgetPtr, app::ContextMenuPtr> OpenEntityOptions()
    {
        Bar().ShowEntityOptions();
        const app::WidgetPtr window = GUI().FindWidget("EntityOptions");
        EXPECT_TRUE(window);
        return {window, util::SharedPtrDynamicCast<app::ContextMenu>(window->GetBody())};
    }

    app::Scene& m_scene;
    math::Vec2 m_appSize;
    bool m_shadersOn = false;
};

} // namespace apptest
