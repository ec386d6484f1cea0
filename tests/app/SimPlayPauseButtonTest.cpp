#include "UndoControlsFixture.h"

#include "app/entities/BoxEntity.h"
#include "app/widgets/GUIComponents.h"
#include "gui/components/Icon.h"
#include "rendering/TextureManager.h"
#include "script/Objects.h"

#include <gtest/gtest.h>

namespace playpausetest
{

using apptest::NotingActionPtr;
using math::Vec2;
using util::StringList;

class SimPlayPauseButtonTest : public apptest::UndoControlsTest
{
protected:
    app::SimPlayPauseButtonPtr MakeButton()
    {
        const app::SimPlayPauseButtonPtr button(new app::SimPlayPauseButton);
        m_panel->AddChild(button);
        button->SetPosition(Vec2(10, 10));
        return button;
    }
    static bool ShowsPause(const app::SimPlayPauseButton& button)
    {
        EXPECT_EQ(Vec2(32, 32), button.GetIcon()->GetSize());
        return button.GetIcon()->GetTexture() == button.GetPauseTexture();
    }
    static bool ShowsPlay(const app::SimPlayPauseButton& button)
    {
        EXPECT_EQ(Vec2(32, 32), button.GetIcon()->GetSize());
        return button.GetIcon()->GetTexture() == button.GetPlayTexture();
    }
};

// The button takes its state from "running" and records nothing on the way.
TEST_F(SimPlayPauseButtonTest, TheStateFollowsRunningAtConstruction)
{
    for (const bool running : {true, false})
    {
        SCOPED_TRACE(running ? "running" : "standing");
        m_panel->RemoveAllChildren();
        Sim().m_running->Set(running);
        const app::SimPlayPauseButtonPtr button = MakeButton();
        EXPECT_EQ(running ? 1 : 0, button->GetState());
        EXPECT_EQ(running, ShowsPause(*button));
        EXPECT_EQ(!running, ShowsPlay(*button));
        EXPECT_EQ(running, Sim().m_running.Get());
        EXPECT_TRUE(History().GetUndoStack().empty());
        ASSERT_EQ(1u, button->GetChildren().size());
        EXPECT_EQ(button->GetIcon().Get(), button->GetChildren()[0].Get());
        EXPECT_EQ("(none)", TooltipOf(*button));
    }
}

// A click on play records one start, emptying the redo stack; a click on pause stops and
// records nothing.
TEST_F(SimPlayPauseButtonTest, PlayRecordsTheStartAndPauseRecordsNothing)
{
    Sim().m_running->Set(false);
    Done("UndoBox");
    Done("UndoCircle");
    History().Undo();
    const app::SimPlayPauseButtonPtr button = MakeButton();
    ClickOver(*button);
    EXPECT_TRUE(Sim().m_running.Get());
    EXPECT_EQ((StringList{"UndoBox", "UndoSimStart"}), Names(History().GetUndoStack()));
    EXPECT_TRUE(History().GetRedoStack().empty());
    EXPECT_TRUE(ShowsPause(*button));
    EXPECT_EQ(1, button->GetState());

    ClickOver(*button);
    EXPECT_FALSE(Sim().m_running.Get());
    EXPECT_EQ((StringList{"UndoBox", "UndoSimStart"}), Names(History().GetUndoStack()));
    EXPECT_TRUE(ShowsPlay(*button));
    EXPECT_EQ(0, button->GetState());
}

// A start from the console or a script reaches the button through the attribute: pause shows,
// and no step is recorded.
TEST_F(SimPlayPauseButtonTest, AStartElsewhereShowsPauseWithoutAStep)
{
    Sim().m_running->Set(false);
    const app::SimPlayPauseButtonPtr button = MakeButton();
    Sim().m_running->SetValue(script::ToObject(true));
    EXPECT_TRUE(ShowsPause(*button));
    EXPECT_EQ(1, button->GetState());
    EXPECT_TRUE(History().GetUndoStack().empty());
    Sim().m_running->Set(false);
    EXPECT_TRUE(ShowsPlay(*button));
    EXPECT_TRUE(History().GetUndoStack().empty());
}

// Start with the button, let a box fall a second, undo: the box is back and the simulation
// stands; redo brings the same start state running.
TEST_F(SimPlayPauseButtonTest, UndoingTheStartPutsTheSceneBackAndStops)
{
    Sim().m_running->Set(false);
    const auto box = util::SharedPtr<app::BoxEntity>(new app::BoxEntity(
        util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), Vec2(0, 5)))));
    m_scene.AddEntity(box);
    const Vec2 start = box->GetGeom()->m_pos;
    const app::SimPlayPauseButtonPtr button = MakeButton();
    ClickOver(*button);
    for (int frame = 0; frame < 50; ++frame)
    {
        m_scene.Update(0.02f);
        Sim().Update(0.02f);
    }
    ASSERT_LT(box->GetGeom()->m_pos.y, start.y - 1) << "a second of falling";

    History().Undo();
    EXPECT_EQ(start, box->GetGeom()->m_pos);
    EXPECT_FALSE(Sim().m_running.Get());
    EXPECT_TRUE(ShowsPlay(*button));
    for (int frame = 0; frame < 5; ++frame)
        Sim().Update(0.02f);
    EXPECT_EQ(start, box->GetGeom()->m_pos) << "standing";

    History().Redo();
    EXPECT_EQ(start, box->GetGeom()->m_pos);
    EXPECT_TRUE(Sim().m_running.Get());
    EXPECT_TRUE(ShowsPause(*button));
}

// Pictures of another size still show at 32 x 32, each in a texture of its own that repeats.
TEST_F(SimPlayPauseButtonTest, TheIconStaysThirtyTwoSquareWithLargerPictures)
{
    WritePicture("data/textures/play.png", 64, 64, 1);
    WritePicture("data/textures/pause.png", 64, 64, 2);
    Sim().m_running->Set(true);
    const app::SimPlayPauseButtonPtr button = MakeButton();
    EXPECT_TRUE(ShowsPause(*button));
    ClickOver(*button);
    EXPECT_TRUE(ShowsPlay(*button));
    const rendering::TexturePtr play = button->GetPlayTexture()->Get();
    ASSERT_TRUE(play);
    EXPECT_EQ(64u, play->GetWidth());
    const gui::IconPtr byName(new gui::Icon("play"));
    EXPECT_NE(button->GetPlayTexture().Get(), byName->GetTexture().Get())
        << "an icon made by name clamps";
    EXPECT_EQ(Vec2(64, 64), byName->GetSize());
}

} // namespace playpausetest
