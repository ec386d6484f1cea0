#include "UndoControlsFixture.h"

#include "app/base/Language.h"
#include "app/entities/CircleEntity.h"
#include "app/undo/Snapshot.h"
#include "app/widgets/GUIComponents.h"
#include "app/widgets/Tooltip.h"
#include "gui/components/Button.h"
#include "gui/components/Icon.h"
#include "gui/components/Label.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "support/LogCapture.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace undobuttonstest
{

using apptest::NotingActionPtr;
using math::Vec2;
using util::String;
using util::StringList;

class UndoButtonsTest : public apptest::UndoControlsTest
{
protected:
    void SetUp() override
    {
        UndoControlsTest::SetUp();
        MakeButtons();
    }
    // A fresh pair in the panel, bound to the undo system of the moment.
    void MakeButtons()
    {
        m_panel->RemoveAllChildren();
        m_undo = app::UndoButtonPtr(new app::UndoButton);
        m_redo = app::RedoButtonPtr(new app::RedoButton);
        m_panel->AddChild(m_undo);
        m_panel->AddChild(m_redo);
        m_undo->SetPosition(Vec2(10, 10));
        m_redo->SetPosition(Vec2(100, 10));
        m_undo->m_hotKeys.insert('z');
        m_redo->m_hotKeys.insert('y');
    }
    void TearDown() override
    {
        m_undo = app::UndoButtonPtr();
        m_redo = app::RedoButtonPtr();
        UndoControlsTest::TearDown();
    }

    void HotKey(int key)
    {
        m_panel->OnKey(input::KeyEvent(key, char(key), true, Vec2()));
        m_panel->OnKey(input::KeyEvent(key, char(key), false, Vec2()));
    }
    static String StateText(const char* head, const char* step)
    {
        return step ? T(head) + "\n" + T(step) : T(head);
    }

    app::UndoButtonPtr m_undo;
    app::RedoButtonPtr m_redo;
};

// Made disabled and without a tooltip; each reported change brings both in line with the top
// of its stack. A disabled button ignores clicks and hot keys; an enabled one takes one step.
TEST_F(UndoButtonsTest, EachButtonShowsTheTopOfItsStackAndActsOnlyWithOne)
{
    EXPECT_FALSE(m_undo->m_enabled);
    EXPECT_FALSE(m_redo->m_enabled);
    EXPECT_EQ("(none)", TooltipOf(*m_undo));
    EXPECT_EQ(Vec2(32, 32), m_undo->GetChildren().at(0)->GetSize());

    const struct
    {
        const char* name;
        bool undoStep;
        bool redoStep;
    } rows[] = {
        {"both stacks empty", false, false},
        {"a step to undo", true, false},
        {"a step to redo", false, true},
        {"one on each", true, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        renderingtest::ForgetService<app::Undoer>();
        MakeButtons();
        if (row.undoStep || row.redoStep)
            Done("UndoCircle");
        if (row.redoStep)
        {
            if (row.undoStep)
                Done("UndoCircle");
            History().Undo();
        }
        m_undo->UpdateState();
        m_redo->UpdateState();
        EXPECT_EQ(StateText("Undo", row.undoStep ? "UndoCircle" : nullptr), TooltipOf(*m_undo));
        EXPECT_EQ(StateText("Redo", row.redoStep ? "UndoCircle" : nullptr), TooltipOf(*m_redo));
        EXPECT_EQ(row.undoStep, m_undo->m_enabled);
        EXPECT_EQ(row.redoStep, m_redo->m_enabled);

        const size_t undoSteps = History().GetUndoStack().size();
        const size_t redoSteps = History().GetRedoStack().size();
        const StringList callsBefore = m_calls;
        if (!row.undoStep)
        {
            ClickOver(*m_undo);
            HotKey('z');
        }
        if (!row.redoStep)
        {
            ClickOver(*m_redo);
            HotKey('y');
        }
        EXPECT_EQ(callsBefore, m_calls) << "disabled buttons ignore clicks and hot keys";
        EXPECT_EQ(undoSteps, History().GetUndoStack().size());
        EXPECT_EQ(redoSteps, History().GetRedoStack().size());
        if (row.undoStep)
        {
            ClickOver(*m_undo);
            EXPECT_EQ(undoSteps - 1, History().GetUndoStack().size());
            EXPECT_TRUE(m_redo->m_enabled);
            EXPECT_EQ(StateText("Redo", "UndoCircle"), TooltipOf(*m_redo));
        }
    }
}

// The circle tool's record of a new circle: the buttons name it, take it back and bring it
// again.
TEST_F(UndoButtonsTest, ADrawnCircleIsNamedUndoneAndRedone)
{
    const size_t entities = m_scene.m_entityList.size();
    const app::SnapshotPtr before(new app::Snapshot);
    m_scene.AddEntity(app::EntityPtr(new app::CircleEntity(
        util::SharedPtr<physics::Circle>(new physics::Circle(1, Vec2(0, 0))))));
    History().PushSnapshot(before, "UndoCircle");
    EXPECT_EQ(StateText("Undo", "UndoCircle"), TooltipOf(*m_undo));
    EXPECT_EQ(StateText("Redo", nullptr), TooltipOf(*m_redo));
    EXPECT_EQ(T("Undo") + "\n" + "New circle", TooltipOf(*m_undo)) << "the English text";

    ClickOver(*m_undo);
    EXPECT_EQ(entities, m_scene.m_entityList.size());
    EXPECT_EQ(StateText("Redo", "UndoCircle"), TooltipOf(*m_redo));
    EXPECT_TRUE(m_redo->m_enabled);
    EXPECT_EQ(StateText("Undo", nullptr), TooltipOf(*m_undo));
    EXPECT_FALSE(m_undo->m_enabled);

    ClickOver(*m_redo);
    EXPECT_EQ(entities + 1, m_scene.m_entityList.size());
    EXPECT_TRUE(m_undo->m_enabled);
    EXPECT_FALSE(m_redo->m_enabled);
}

// The undo system does not report a trim after a lower "maxUndo": the buttons keep their state
// until the next reported change, and a click on the emptied stack then does nothing.
TEST_F(UndoButtonsTest, AnUnreportedTrimLeavesTheStateAndTheClickDoesNothing)
{
    Done("UndoBox");
    Done("UndoCircle");
    History().Undo();
    const String undoTip = TooltipOf(*m_undo);
    const String redoTip = TooltipOf(*m_redo);
    app::App::GetInstance()->GetMaxUndoAttrib()->Set(0);
    ASSERT_TRUE(History().GetUndoStack().empty());
    ASSERT_TRUE(History().GetRedoStack().empty());
    EXPECT_EQ(undoTip, TooltipOf(*m_undo));
    EXPECT_EQ(redoTip, TooltipOf(*m_redo));
    EXPECT_TRUE(m_undo->m_enabled);
    EXPECT_TRUE(m_redo->m_enabled);

    m_calls.clear();
    ClickOver(*m_undo);
    ClickOver(*m_redo);
    EXPECT_TRUE(m_calls.empty());
}

// Never narrower than it is, the height as asked; a NaN width passes to the component, which
// takes its minimum and then the content's width from the layout. Each request follows the one
// before (the layout stretches the icon to the height, which then cannot shrink).
TEST_F(UndoButtonsTest, TheWidthOnlyGrowsAndTheHeightIsTaken)
{
    const Vec2 content = m_undo->GetSize();
    const math::real nan = std::numeric_limits<math::real>::quiet_NaN();
    const struct
    {
        const char* name;
        Vec2 requested;
        Vec2 expected;
    } rows[] = {
        {"wider and taller", content + Vec2(10, 6), content + Vec2(10, 6)},
        {"narrower and taller", content + Vec2(4, 8), content + Vec2(10, 8)},
        {"NaN wide", Vec2(nan, content.y + 10), content + Vec2(0, 10)},
    };
    m_undo->SetMinSize(Vec2(5, 5));
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_undo->SetSize(row.requested);
        EXPECT_EQ(row.expected, m_undo->GetSize());
    }
}

// The builder's fixed tooltip lasts until the next reported change; a language without it
// leaves the state text from the start.
TEST_F(UndoButtonsTest, TheFixedTooltipLastsUntilTheNextChange)
{
    const String dir = Files()->GetLanguageDir();
    Files()->WriteTextFile(dir + "Plain.cfg", "Undo = \"Zurueck\";\n");
    const struct
    {
        const char* language;
        String tooltip;
    } rows[] = {
        {"English", "Take back the last step (Ctrl+Z)"},
        {"Plain", "Zurueck"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.language);
        app::Language::GetInstance()->Load(row.language);
        const app::UndoButtonPtr button(new app::UndoButton);
        button->UpdateState();
        app::SetTranslatedTooltip(*button, "Undo");
        EXPECT_EQ(row.tooltip, TooltipOf(*button));
        Done("UndoBox");
        EXPECT_EQ(T("Undo") + "\n" + T("UndoBox"), TooltipOf(*button));
        History().Undo();
    }
    app::Language::GetInstance()->Load("English");
}

// The step lists over three recorded steps.
class UndoListsTest : public apptest::UndoControlsTest
{
protected:
    void SetUp() override
    {
        UndoControlsTest::SetUp();
        m_catcher = util::SharedPtr<Catcher>(new Catcher);
        m_catcher->SetSize(Vec2(400, 400));
        m_panel->AddChild(m_catcher);
        m_undoList = app::UndoListButtonPtr(new app::UndoListButton);
        m_redoList = app::RedoListButtonPtr(new app::RedoListButton);
        m_panel->AddChild(m_undoList);
        m_panel->AddChild(m_redoList);
        m_undoList->SetPosition(Vec2(10, 10));
        m_redoList->SetPosition(Vec2(200, 10));
    }
    void TearDown() override
    {
        m_undoList = app::UndoListButtonPtr();
        m_redoList = app::RedoListButtonPtr();
        m_catcher = util::SharedPtr<Catcher>();
        UndoControlsTest::TearDown();
    }

    // Behind the list buttons; notes the left presses no one has handled.
    class Catcher : public gui::Component
    {
    public:
        Catcher() : gui::Component(gui::LayoutPtr()) {}
        void OnKey(const input::KeyEvent& event) override
        {
            if (!event.handled && event.pressed && event.key == input::Key::MOUSE_LEFT)
                ++presses;
        }
        int presses = 0;
    };

    void DoThree()
    {
        m_box = Done("UndoBox");
        m_circle = Done("UndoCircle");
        m_hinge = Done("UndoHinge");
        m_calls.clear();
    }
    static const gui::ComponentList& Rows(const app::UndoRedoListButtonBase& button)
    {
        return button.GetList()->GetChildren();
    }
    static StringList RowTexts(const app::UndoRedoListButtonBase& button)
    {
        StringList texts;
        for (const gui::ComponentPtr& row : Rows(button))
            texts.push_back(dynamic_cast<const gui::Button&>(*row).GetLabel()->GetText());
        return texts;
    }
    static StringList Expected(const char* head, std::initializer_list<const char*> steps)
    {
        StringList texts;
        for (const char* step : steps)
            texts.push_back(T(head) + " " + T(step));
        return texts;
    }
    Vec2 RowMiddle(const app::UndoRedoListButtonBase& button, size_t row)
    {
        return MiddleOf(*Rows(button).at(row));
    }
    // Where the list hangs once a frame has placed it.
    void Frame() { m_panel->Update(0.02f); }

    util::SharedPtr<Catcher> m_catcher;
    app::UndoListButtonPtr m_undoList;
    app::RedoListButtonPtr m_redoList;
    NotingActionPtr m_box;
    NotingActionPtr m_circle;
    NotingActionPtr m_hinge;
};

// Newest on top; the middle row takes back the hinge and the circle and leaves the box, and the
// redo list then offers them in the order they come back.
TEST_F(UndoListsTest, AChosenRowTakesBackEveryStepDownToIt)
{
    DoThree();
    EXPECT_TRUE(PressAt(MiddleOf(*m_undoList)));
    ASSERT_TRUE(m_undoList->IsListOpen());
    EXPECT_EQ(Expected("Undo", {"UndoHinge", "UndoCircle", "UndoBox"}), RowTexts(*m_undoList));
    Frame();
    EXPECT_FALSE(ReleaseAt(MiddleOf(*m_undoList)));
    EXPECT_TRUE(m_undoList->IsListOpen()) << "a release on the arrow keeps it open";

    const Vec2 middleRow = RowMiddle(*m_undoList, 1);
    EXPECT_TRUE(PressAt(middleRow));
    EXPECT_EQ((StringList{"UndoHinge.Undo", "UndoCircle.Undo"}), m_calls);
    EXPECT_FALSE(m_undoList->IsListOpen());
    EXPECT_EQ(StringList{"UndoBox"}, Names(History().GetUndoStack()));
    EXPECT_FALSE(ReleaseAt(middleRow));
    EXPECT_EQ(0, m_catcher->presses);

    m_calls.clear();
    EXPECT_TRUE(PressAt(MiddleOf(*m_redoList)));
    EXPECT_EQ(Expected("Redo", {"UndoCircle", "UndoHinge"}), RowTexts(*m_redoList));
    Frame();
    EXPECT_TRUE(PressAt(RowMiddle(*m_redoList, 1)));
    EXPECT_EQ((StringList{"UndoCircle.Redo", "UndoHinge.Redo"}), m_calls);
    EXPECT_EQ((StringList{"UndoBox", "UndoCircle", "UndoHinge"}), Names(History().GetUndoStack()));
}

// The one gesture: press on the arrow, move onto a row, let go there.
TEST_F(UndoListsTest, PressOnTheArrowAndReleaseOnARow)
{
    DoThree();
    PressAt(MiddleOf(*m_undoList));
    Frame();
    const Vec2 second = RowMiddle(*m_undoList, 1);
    PointAt(second);
    Frame();
    EXPECT_TRUE(ReleaseAt(second));
    EXPECT_EQ((StringList{"UndoHinge.Undo", "UndoCircle.Undo"}), m_calls);
    EXPECT_FALSE(m_undoList->IsListOpen());
}

// A press outside closes the list and goes no further; a release outside keeps it; every
// reported change closes it, a snapshot step too.
TEST_F(UndoListsTest, ThePressOutsideAndEveryReportedChangeCloseTheList)
{
    DoThree();
    PressAt(MiddleOf(*m_undoList));
    Frame();
    const Vec2 outside(350, 350);
    EXPECT_FALSE(ReleaseAt(outside));
    EXPECT_TRUE(m_undoList->IsListOpen());
    EXPECT_TRUE(PressAt(outside));
    EXPECT_FALSE(m_undoList->IsListOpen());
    EXPECT_EQ(0, m_catcher->presses) << "the press that closed the list";
    EXPECT_TRUE(m_calls.empty());
    EXPECT_FALSE(PressAt(outside)) << "with the list closed";
    EXPECT_EQ(1, m_catcher->presses);

    PressAt(MiddleOf(*m_undoList));
    ASSERT_TRUE(m_undoList->IsListOpen());
    History().PushSnapshot(app::SnapshotPtr(new app::Snapshot), "UndoBox");
    EXPECT_FALSE(m_undoList->IsListOpen());
    EXPECT_EQ(1u, m_undoList->GetChildren().size()) << "the arrow alone";
}

// Every row down to the hovered one at full brightness, the rest at half; none hovered, all
// at half.
TEST_F(UndoListsTest, TheRowsAChoiceWouldTakeAreLit)
{
    DoThree();
    PressAt(MiddleOf(*m_undoList));
    Frame();
    const math::TVector4<float> lit(1, 1, 1, 1);
    const math::TVector4<float> dim(0.5f, 0.5f, 0.5f, 1);
    const Vec2 rows[] = {RowMiddle(*m_undoList, 0), RowMiddle(*m_undoList, 1),
                         RowMiddle(*m_undoList, 2)};
    const struct
    {
        const char* name;
        Vec2 pointer;
        std::vector<math::TVector4<float>> colours;
    } cases[] = {
        {"nothing hovered", Vec2(350, 350), {dim, dim, dim}},
        {"the first row", rows[0], {lit, dim, dim}},
        {"the second row", rows[1], {lit, lit, dim}},
        {"the last row", rows[2], {lit, lit, lit}},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        PointAt(row.pointer);
        Frame();
        std::vector<math::TVector4<float>> colours;
        for (const gui::ComponentPtr& entry : Rows(*m_undoList))
            colours.push_back(entry->GetColor());
        EXPECT_EQ(row.colours, colours);
    }
}

// Below the button by its height and its border's top and bottom insets; the button keeps its
// size while the list hangs from it.
TEST_F(UndoListsTest, TheListHangsBelowTheButton)
{
    DoThree();
    const Vec2 size = m_undoList->GetSize();
    const gui::BorderPtr border = m_undoList->GetBorder();
    ASSERT_TRUE(border);
    PressAt(MiddleOf(*m_undoList));
    Frame();
    EXPECT_EQ(Vec2(0, size.y + border->GetTop() + border->GetBottom()),
              m_undoList->GetList()->GetPosition());
    EXPECT_EQ(size, m_undoList->GetSize());
    EXPECT_EQ(gui::LookAndFeel::GetInstance()->GetWindowBorder().Get(),
              m_undoList->GetList()->GetBorder().Get());
    m_undoList->CloseList();

    m_undoList->SetBorder(gui::BorderPtr());
    m_undoList->OnResize();
    PressAt(MiddleOf(*m_undoList));
    Frame();
    EXPECT_EQ(Vec2(0, m_undoList->GetSize().y), m_undoList->GetList()->GetPosition());
}

// Disabled over an empty stack, the button still opens its empty list, which the next press
// outside closes.
TEST_F(UndoListsTest, AnEmptyStackStillOpensAnEmptyList)
{
    Frame();
    EXPECT_FALSE(m_undoList->m_enabled);
    EXPECT_FALSE(m_redoList->m_enabled);
    EXPECT_TRUE(PressAt(MiddleOf(*m_undoList)));
    ASSERT_TRUE(m_undoList->IsListOpen());
    EXPECT_TRUE(Rows(*m_undoList).empty());
    Frame();
    EXPECT_TRUE(PressAt(Vec2(350, 350)));
    EXPECT_FALSE(m_undoList->IsListOpen());

    Done("UndoBox");
    Frame();
    EXPECT_TRUE(m_undoList->m_enabled);
    EXPECT_FALSE(m_redoList->m_enabled);
}

// A step that throws on the way is logged by the undo system and the list goes on to the
// chosen one.
TEST_F(UndoListsTest, AStepThatThrowsOnTheWayDoesNotStopTheChoice)
{
    DoThree();
    m_circle->failsOnUndo = true;
    PressAt(MiddleOf(*m_undoList));
    Frame();
    testsupport::LogCapture log;
    PressAt(RowMiddle(*m_undoList, 2));
    EXPECT_EQ((StringList{"UndoHinge.Undo", "UndoCircle.Undo", "UndoBox.Undo"}), m_calls);
    EXPECT_TRUE(History().GetUndoStack().empty());
    EXPECT_TRUE(log.Contains("Exception caught in Undoer::Undo: UndoCircle cannot be taken back"));
}

// An entry whose step was trimmed away unreported (a lower "maxUndo" while the list is open)
// takes back nothing, rather than the whole stack.
TEST_F(UndoListsTest, AnEntryOfATrimmedStepTakesBackNothing)
{
    DoThree();
    PressAt(MiddleOf(*m_undoList));
    Frame();
    app::App::GetInstance()->GetMaxUndoAttrib()->Set(2);
    ASSERT_EQ((StringList{"UndoCircle", "UndoHinge"}), Names(History().GetUndoStack()));
    ASSERT_TRUE(m_undoList->IsListOpen());
    EXPECT_TRUE(PressAt(RowMiddle(*m_undoList, 2)));
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ((StringList{"UndoCircle", "UndoHinge"}), Names(History().GetUndoStack()));
    EXPECT_FALSE(m_undoList->IsListOpen());

    m_undoList->UndoTo(app::ActionPtr());
    EXPECT_TRUE(m_calls.empty());
}

// Drawn as the GUI draws, over black: blending and texturing on.
class UndoControlsDrawTest : public UndoListsTest
{
protected:
    void SetUp() override
    {
        UndoListsTest::SetUp();
        apptest::BeginGUIDraw(m_window);
    }
    void TearDown() override
    {
        apptest::EndGUIDraw();
        UndoListsTest::TearDown();
    }

    // The component in the colour with the GUI point at the frame's top-left corner.
    static apptest::Frame DrawFrom(gui::Component& component, const Vec2& from,
                                   const math::Vec4& colour)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        rendering::Renderer::GetInstance()->SetColor(colour);
        const rendering::MatrixScope matrix;
        const Vec2 corner = CornerOf(component) - from;
        glTranslatef(corner.x, corner.y, 0);
        component.Draw();
        return apptest::Frame::Read();
    }
    // The brightest red in the top-left block of the frame, GUI rows downward.
    static int BrightestRed(const apptest::Frame& frame, int width, int height)
    {
        int brightest = 0;
        for (int y = 0; y < std::min(height, apptest::kFrameHeight); ++y)
            for (int x = 0; x < std::min(width, apptest::kFrameWidth); ++x)
                brightest = std::max(brightest, frame.Red(x, apptest::kFrameHeight - 1 - y));
        return brightest;
    }
};

// At 0.2 of the colour around it wherever the enabled button draws, and no hover frame.
TEST_F(UndoControlsDrawTest, ADisabledUndoButtonIsAFifthAsBrightAndUnframed)
{
    const app::UndoButtonPtr button(new app::UndoButton);
    m_panel->AddChild(button);
    button->SetPosition(Vec2(10, 10));
    const Vec2 outer = CornerOf(*button) - button->GetTopLeftInset();
    const math::Vec4 around(1, 0.8f, 0.6f, 1);
    const Vec2 away(350, 350);
    PointAt(away);
    button->m_enabled = true;
    const apptest::Frame enabled = DrawFrom(*button, outer, around);
    PointAt(MiddleOf(*button));
    const apptest::Frame framed = DrawFrom(*button, outer, around);
    EXPECT_NE(enabled.pixels, framed.pixels) << "an enabled button under the pointer is framed";

    button->m_enabled = false;
    PointAt(away);
    const apptest::Frame disabled = DrawFrom(*button, outer, around);
    int lit = 0;
    for (size_t i = 0; i < enabled.pixels.size(); ++i)
    {
        if (i % 4 == 3)
            continue;
        const int expected = int(std::lround(enabled.pixels[i] * 0.2));
        ASSERT_NEAR(expected, disabled.pixels[i], 2) << "byte " << i;
        lit += enabled.pixels[i] > 100;
    }
    EXPECT_GT(lit, 100) << "the icon and border drawn";
    PointAt(MiddleOf(*button));
    EXPECT_EQ(disabled.pixels, DrawFrom(*button, outer, around).pixels) << "no hover frame";
    EXPECT_EQ(around, rendering::Renderer::GetInstance()->GetColor());
}

// The open list hangs below the arrow, which it leaves as it was; the rows down to the
// hovered one at full brightness, the row below at half.
TEST_F(UndoControlsDrawTest, TheOpenListShowsTheRowsToTakeAtFullBrightness)
{
    DoThree();
    const math::Vec4 white(1, 1, 1, 1);
    const Vec2 outer = CornerOf(*m_undoList) - m_undoList->GetTopLeftInset();
    PointAt(Vec2(350, 350));
    const apptest::Frame closed = DrawFrom(*m_undoList, outer, white);
    PressAt(MiddleOf(*m_undoList));
    Frame();
    PointAt(RowMiddle(*m_undoList, 1));
    Frame();
    const Vec2 arrowOuter = m_undoList->GetOuterSize();
    const apptest::Frame open = DrawFrom(*m_undoList, outer, white);
    for (int y = 0; y < int(arrowOuter.y); ++y)
        for (int x = 0; x < int(arrowOuter.x); ++x)
            ASSERT_EQ(closed.Text(x, apptest::kFrameHeight - 1 - y),
                      open.Text(x, apptest::kFrameHeight - 1 - y))
                << "the arrow at " << x << ", " << y;

    const int expected[] = {255, 255, 128};
    for (size_t row = 0; row < 3; ++row)
    {
        SCOPED_TRACE(row);
        const gui::Component& entry = *Rows(*m_undoList).at(row);
        const Vec2 entryOuter = CornerOf(entry) - entry.GetTopLeftInset();
        EXPECT_GE(entryOuter.y, outer.y + arrowOuter.y) << "below the arrow";
        const apptest::Frame frame = DrawFrom(*m_undoList, entryOuter, white);
        const Vec2 size = entry.GetOuterSize();
        EXPECT_NEAR(expected[row], BrightestRed(frame, int(size.x), int(size.y)), 8);
    }
}

} // namespace undobuttonstest
