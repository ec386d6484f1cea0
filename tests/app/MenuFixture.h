/*
 * Gives menu tests a bar built from known pictures and a known font, and puts the shared
 * application back afterwards. The GUI belongs to the application singleton and outlives a test,
 * so both set-up and tear-down close the menus and remove the windows. Set-up writes the files
 * first and rebuilds the GUI last, because the bar has to find them; tear-down resets the GUI
 * before the base class finishes.
 */
#pragma once

#include "DrawFrame.h"

#include "app/App.h"
#include "app/AppGUI.h"
#include "app/tools/Tools.h"
#include "app/widgets/GrayedTextureLoader.h"
#include "app/widgets/MenuBar.h"
#include "app/widgets/Widget.h"
#include "app/widgets/WidgetToggleButton.h"
#include "gui/LookAndFeel.h"
#include "gui/components/Label.h"
#include "rendering/TextureFixture.h"
#include "support/ScratchDir.h"

#include <utility>
#include <vector>

namespace apptest
{

// The menu bar under a GL window, the work directory holding the program's font and the
// committed pictures the bar, its windows and the menus show.
class MenuTest : public renderingtest::TextureWorkDirTest
{
protected:
    void SetUp() override
    {
        TextureWorkDirTest::SetUp();
        apptest::InstallFont();
        gui::LookAndFeel::s_instance = nullptr;
        const util::String textures = WorkDir() + "data/textures/";
        // The pictures go into the textures folder and into logos below it, so the deeper path is
        // made before the first write.
        Files()->CreateDirectories(textures + "logos");
        // Names are relative to the textures folder and lack the extension: logos/orvanix is
        // copied from logos/orvanix.png in the source tree to the same place in the work
        // directory.
        for (const char* picture : {"down_arrow",
                                    "logos/tarnelo_vexo_edition_16px",
                                    "logos/tarnelo_vexo_edition_stacked",
                                    "logos/orvanix",
                                    "rightarrow",
                                    "zoom2scene",
                                    "center",
                                    "import_vexolet",
                                    "color",
                                    "blank",
                                    "erase",
                                    "clone",
                                    "mirror",
                                    "water",
                                    "springmenu",
                                    "hingemenu",
                                    "tracer",
                                    "lasermenu",
                                    "info",
                                    "chain"})
            Files()->WriteTextFile(
                textures + picture + ".png",
                testsupport::ReadDiskFile(util::String(VEXO_SOURCE_DIR "/data/textures/") +
                                          picture + ".png"));
        Clear();
        // Remembered before the test can choose another tool, so that TearDown can select it
        // again.
        m_tool = app::Tools::GetInstance()->GetSelectedTool();
        // A bar of this test's pictures and font.
        GUI().Rebuild();
    }
    void TearDown() override
    {
        Clear();
        // A toolbar selects the move tool and grays its pictures with this test's textures.
        if (m_tool)
            app::Tools::GetInstance()->SelectTool(m_tool);
        m_tool = app::ToolPtr();
        // Comes after the selection above, which can still gray pictures.
        renderingtest::ForgetService<app::GrayedTextureLoader>();
        // Visibility and the level variable live in the shared GUI, so a change made by one test
        // would otherwise show in the next.
        GUI().SetWidgetsVisible(true);
        GUI().FindVariable("level")->ResetToDefault();
        gui::LookAndFeel::s_instance = nullptr;
        TextureWorkDirTest::TearDown();
    }

    static app::AppGUI& GUI() { return app::App::GetInstance()->GetGUI(); }
    static app::MenuBar& Bar() { return *GUI().GetMenuBar(); }
    static void Clear()
    {
        GUI().CloseMenus();
        for (const app::WidgetPtr& window : GUI().GetWidgets())
            GUI().RemoveWindow(window);
    }
    // The cast to a reference throws std::bad_cast when the child is of another kind, so a wrong
    // index fails the test at once.
    static app::WidgetToggleButton& Entry(size_t index)
    {
        return dynamic_cast<app::WidgetToggleButton&>(*Bar().GetChildren().at(index));
    }
    static util::String Text(const gui::Component& component)
    {
        return dynamic_cast<const gui::Label&>(component).GetText();
    }
    // The identifiers and places of the open windows, in their order.
    static std::vector<std::pair<util::String, math::Vec2>> Open()
    {
        // Pairs compare by value, so one comparison in a test covers identifiers, places and
        // order.
        std::vector<std::pair<util::String, math::Vec2>> open;
        for (const app::WidgetPtr& window : GUI().GetWidgets())
            open.push_back({window->GetWidgetID(), window->GetPosition()});
        return open;
    }

private:
    app::ToolPtr m_tool;
};

} // namespace apptest
