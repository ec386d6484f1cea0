/*
 * Checks the GUI root as a whole: its three children and its size, the hover pass, the way from
 * the log to the console, keys, and the order in which the GUI and its look and feel come into
 * being and go. Input is sent through the input service and time through Update(), so the tests
 * take the same path as a running program. The GUI is one object for the process, which is why
 * TearDown() empties the panel and closes the console. The last test needs a process without a GUI
 * and therefore uses no fixture.
 */
#include "TextBoxFixture.h"
#include "gui/Console.h"
#include "gui/GUI.h"
#include "gui/Runtime.h"
#include "gui/components/TextField.h"
#include "logging/Logger.h"
#include "script/Parser.h"
#include "util/LexCast.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace
{

using guitest::InsetBorder;
using guitest::MakeComponent;
using math::Vec2;
using util::String;

// Read through a lambda without captures, hence static. Resize() changes it together with the GUI.
core::WindowParams s_window;

// The GUI root of the process with a window of the test's own; whatever a test hangs into
// the main panel goes again afterwards.
class GUIRootTest : public guitest::TextBoxFixture
{
protected:
    void SetUp() override
    {
        TextBoxFixture::SetUp();
        s_window = core::WindowParams();
        gui::SetWindowParamsSource([] { return s_window; });
    }
    void TearDown() override
    {
        Gui().GetMainPanel()->RemoveAllChildren();
        // Toggle() would open a closed console, so its state is asked first. The input text is
        // cleared separately, because closing alone is not relied on to do so.
        if (Gui().GetConsole()->IsOpen())
            Gui().GetConsole()->Toggle();
        Gui().GetConsole()->SetInputText("");
        gui::SetWindowParamsSource(nullptr);
        Gui().OnScreenResize(0, 0);
        TextBoxFixture::TearDown();
    }

    static gui::GUI& Gui() { return *gui::GUI::GetInstance(); }

    static void Resize(int width, int height)
    {
        // The window parameters change first, so that whoever asks for them during the resize
        // finds the new size.
        s_window.resolution = math::Vec2i(width, height);
        Gui().OnScreenResize(width, height);
    }
};

// Counts its hover hooks.
class HoverProbe : public gui::Component
{
public:
    // The size is that of the content. A border set later, as in the hover test, is added around
    // it.
    explicit HoverProbe(const Vec2& size) : Component(gui::LayoutPtr()) { SetSize(size); }
    void OnHoverEnter() override
    {
        // Counts, then hands on to the base class, so a probe still behaves as an ordinary
        // component.
        ++enters;
        Component::OnHoverEnter();
    }
    void OnHoverLeave() override
    {
        ++leaves;
        Component::OnHoverLeave();
    }
    int enters = 0;
    int leaves = 0;
};

using ProbePtr = util::SharedPtr<HoverProbe>;

ProbePtr Probe(const Vec2& position, const Vec2& size)
{
    ProbePtr probe(new HoverProbe(size));
    probe->SetPosition(position);
    return probe;
}

// The order of the children matters, because later ones are drawn over earlier ones. The root
// measures in scaled units: a window of 1024 x 768 at scale 2 gives 512 x 384. Going back to scale
// 1 has to restore the full size without another resize call.
TEST_F(GUIRootTest, TheRootHoldsTheMainPanelTheTooltipLayerAndTheConsoleAndFollowsTheWindow)
{
    const gui::ComponentPtr root = Gui().GetRoot();
    ASSERT_EQ(3u, root->GetChildren().size());
    EXPECT_EQ(Gui().GetMainPanel(), root->GetChildren()[0]);
    EXPECT_EQ(Gui().GetTooltipLayer(), root->GetChildren()[1]);
    EXPECT_EQ(gui::ComponentPtr(Gui().GetConsole().Get()), root->GetChildren()[2]);
    EXPECT_TRUE(Gui().GetMainPanel()->IsFillParent());
    EXPECT_EQ(root.Get(), Gui().FindValue(root->GetReflectedName()).Get())
        << "scripts reach the root as a member of \"GUI\"";

    Set("scale", 2.0f);
    Resize(1024, 768);
    EXPECT_EQ(Vec2(512, 384), root->GetSize());
    EXPECT_EQ(Vec2(512, 384), Gui().GetMainPanel()->GetSize());
    Set("scale", 1.0f);
    EXPECT_EQ(Vec2(1024, 768), root->GetSize()) << "a scale change resizes at once";
    EXPECT_EQ(Vec2(1024, 768), Gui().GetMainPanel()->GetSize());
}

// Among siblings the last one added is on top and takes the hover alone: at (14, 9), inside both a
// and b, only b gets it. Parent and child are judged separately, so a1 can be hovered at (30, 30),
// where it sticks out of a, while a is not.
TEST_F(GUIRootTest, TheHoverPassKeepsOnlyTheTopmostSubtreeUnderThePointer)
{
    struct Row
    {
        const char* name;
        Vec2 pointer;
        // Expected hover of: a, its child a1, b (after a, overlapping it), its child b1.
        bool a, a1, b, b1;
        bool result;
    };
    // a at (0, 0) 20 x 20 with a1 at (15, 15) 20 x 20 sticking out; b at (10, 0) 20 x 10 with
    // a border of 2, b1 at (0, 0) 4 x 4 inside it.
    const Row rows[] = {
        {"over a alone", Vec2(5, 15), true, false, false, false, true},
        {"where a and b overlap", Vec2(14, 9), false, false, true, false, true},
        {"on b's border", Vec2(11, 12), false, false, true, false, true},
        {"on b's child", Vec2(13, 3), false, false, true, true, true},
        {"a's child sticking out of a", Vec2(30, 30), false, true, false, false, true},
        {"a's child inside a", Vec2(18, 18), true, true, false, false, true},
        {"nowhere", Vec2(160, 160), false, false, false, false, false},
    };
    const gui::ComponentPtr top = MakeComponent(Vec2(100, 100));
    const ProbePtr a = Probe(Vec2(0, 0), Vec2(20, 20));
    const ProbePtr a1 = Probe(Vec2(15, 15), Vec2(20, 20));
    const ProbePtr b = Probe(Vec2(10, 0), Vec2(20, 10));
    // The border lies outside the 20 x 10 content, so b covers x 10 to 34 and y 0 to 14, which is
    // why (11, 12) still hits it. Its content starts at (12, 2), and so (13, 3) is (1, 1) inside
    // b1.
    b->SetBorder(gui::BorderPtr(new InsetBorder(2, 2, 2, 2)));
    const ProbePtr b1 = Probe(Vec2(0, 0), Vec2(4, 4));
    a->AddChild(a1);
    b->AddChild(b1);
    top->AddChild(a);
    top->AddChild(b);
    for (const Row& row : rows)
    {
        // The same tree serves every row without being cleared, so a row also checks that the
        // hover left by the one before is taken away.
        const bool result = gui::UpdateHoverTree(*top, true, row.pointer);
        EXPECT_EQ(row.result, result) << row.name;
        EXPECT_EQ(row.a, a->IsHovered()) << row.name;
        EXPECT_EQ(row.a1, a1->IsHovered()) << row.name;
        EXPECT_EQ(row.b, b->IsHovered()) << row.name;
        EXPECT_EQ(row.b1, b1->IsHovered()) << row.name;
    }

    // The hooks run only on a change.
    const int enters = a->enters, leaves = a->leaves;
    // The last row pointed nowhere, so a starts without hover. The first call enters it, and the
    // second stays inside and must not run a hook.
    gui::UpdateHoverTree(*top, true, Vec2(5, 15));
    gui::UpdateHoverTree(*top, true, Vec2(6, 15));
    EXPECT_EQ(enters + 1, a->enters);
    EXPECT_EQ(leaves, a->leaves);
    // Clearing runs the leave hook like a real departure, once, and reaches the top component as
    // well.
    gui::ClearHoverTree(*top);
    EXPECT_EQ(leaves + 1, a->leaves);
    EXPECT_FALSE(top->IsHovered());

    EXPECT_FALSE(gui::UpdateHoverTree(*top, false, Vec2(5, 15))) << "not allowed: nothing";
    EXPECT_FALSE(a->IsHovered());
}

TEST_F(GUIRootTest, PointerMovesAndFramesRefreshTheHoverOfTheTree)
{
    // Gives the main panel an area that contains the pointer positions used here.
    Resize(200, 100);
    const ProbePtr probe = Probe(Vec2(10, 10), Vec2(20, 20));
    Gui().GetMainPanel()->AddChild(probe);
    const input::MouseMoveEvent move(Vec2(15, 15), Vec2(0, 0));
    input::Input::GetInstance()->OnMouseMove(move);
    EXPECT_TRUE(probe->IsHovered());
    // The move updates the hover but is not used up, so other listeners can still act on it.
    EXPECT_FALSE(move.handled);
    EXPECT_TRUE(Gui().GetMainPanel()->IsHovered());

    // The probe moves away under a resting pointer. No input event reports that, so the pass in
    // Update() has to notice it.
    probe->SetPosition(Vec2(50, 50));
    Gui().Update(0.02f);
    EXPECT_FALSE(probe->IsHovered()) << "the frame's pass, without a move";
}

TEST_F(GUIRootTest, TheLogReachesTheConsoleExceptDetailTexts)
{
    gui::Console& console = *Gui().GetConsole();
    const struct
    {
        logging::LogLevel level;
        const char* text;
        bool shown;
    } rows[] = {
        {logging::LOG_WARNING, "sink warning", true},
        {logging::LOG_ERROR, "sink error", true},
        {logging::LOG_STATUS, "sink status", true},
        {logging::LOG_DETAIL, "sink detail", false},
    };
    for (const auto& row : rows)
    {
        logging::Logger::GetInstance()->Log(row.level, row.text);
        // back() needs at least one line, hence the first condition. For the detail row the last
        // line is still "sink status", so the comparison fails as expected.
        const bool shown = !console.GetLines().empty() && console.GetLines().back() == row.text;
        EXPECT_EQ(row.shown, shown) << row.text;
    }
}

// The code block catches the statement and logs it, so the line reaches the console through the
// log sink rather than the parser's error output.
TEST_F(GUIRootTest, AFailingStatementShowsItsLogLineInTheConsole)
{
    gui::Console& console = *Gui().GetConsole();
    console.Clear();
    // The fixture's capture stops here: the texts take the program's path, through the logger.
    logging::SetLogTap(nullptr, nullptr);
    // The first line is the echo of the statement with "> " in front; what its evaluation logs
    // comes after it.
    console.AddText("nosuchFn()", true);
    const util::StringList& lines = console.GetLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("> nosuchFn()", lines.front());
    int failed = 0, evaluation = 0;
    for (const String& line : lines)
    {
        // The matches are counted rather than merely found: the failure has to appear once, not a
        // second time by way of the parser's error output.
        failed += util::StartsWith(
            line,
            "-- Warning: Failed to evaluate: nosuchFn(), Cannot find identifier \"nosuchFn\"");
        evaluation += util::StartsWith(line, "Tree evaluation error: ");
    }
    EXPECT_EQ(1, failed) << testing::PrintToString(lines);
    EXPECT_EQ(0, evaluation) << testing::PrintToString(lines);
}

// Per-frame work: the failure is logged and the next frame updates as usual.
TEST_F(GUIRootTest, AComponentWhoseUpdateThrowsIsLoggedAndTheNextFrameRuns)
{
    // Throws for as long as fail is set. The count goes up before the throw, so a failed call is
    // counted too, which shows that the frame did reach the component.
    struct Failing : gui::Component
    {
        Failing() : Component(gui::LayoutPtr()) {}
        void Update(math::real dt) override
        {
            ++updates;
            if (fail)
                throw std::runtime_error("update failed");
            Component::Update(dt);
        }
        bool fail = true;
        int updates = 0;
    };
    Resize(200, 100);
    const util::SharedPtr<Failing> failing(new Failing());
    const ProbePtr probe = Probe(Vec2(10, 10), Vec2(20, 20));
    Gui().GetMainPanel()->AddChild(failing);
    Gui().GetMainPanel()->AddChild(probe);
    // Hovers the probe before the failing frame, so that losing the hover later proves a pass ran.
    input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(Vec2(15, 15), Vec2(0, 0)));
    m_log.Clear();
    EXPECT_NO_THROW(Gui().Update(0.02f));
    EXPECT_EQ(1, failing->updates);
    bool logged = false;
    // The place of the failure follows the comma, so only the start of the warning is compared.
    for (const String& text : m_log.Texts({logging::LOG_WARNING}))
        logged = logged || util::StartsWith(text, "Caught exception: update failed, ");
    EXPECT_TRUE(logged) << testing::PrintToString(m_log.Texts());

    failing->fail = false;
    // The probe leaves the pointer only now. Its hover therefore has to end in the second frame,
    // the one that completes.
    probe->SetPosition(Vec2(50, 50));
    Gui().Update(0.02f);
    EXPECT_EQ(2, failing->updates) << "the next frame";
    EXPECT_FALSE(probe->IsHovered()) << "the next frame's hover pass";
}

// The root hears the keys first, the console at 76, then the text being edited at 75.
TEST_F(GUIRootTest, KeysThroughTheRootOpenTheConsoleAndEditItsInputLine)
{
    gui::Console& console = *Gui().GetConsole();
    input::Input& service = *input::Input::GetInstance();
    // This key opens the console, and the keys after it go to its input line without a click
    // there.
    service.OnKey(guitest::Press(292));
    ASSERT_TRUE(console.IsOpen());
    const struct
    {
        int key;
        // The character is 0 for keys that type nothing. The line grows as "ac", then "bac" after
        // the jump to the start, and "bacd" after the jump to the end.
        char character;
    } keys[] = {{'a', 'a'}, {'c', 'c'}, {278, 0}, {'b', 'b'}, {279, 0}, {'d', 'd'}};
    for (const auto& key : keys)
        service.OnKey(guitest::Press(key.key, key.character));
    EXPECT_EQ("bacd", console.GetInputText()) << "Home and End move in the input line";
    // Submitting empties the input line and puts its text at the end of the history.
    service.OnKey(guitest::Press(13));
    EXPECT_EQ("", console.GetInputText());
    EXPECT_EQ("bacd", console.GetHistory().back());
}

// Each row runs in a process of its own, where no GUI was made before.
TEST(GUIStartTest, TheLookAndFeelFirstMakesTheGUIAndTheSinkNeverDoes)
{
    // In this style the child runs the program again from its start instead of continuing a copy
    // of the parent, so a GUI made by earlier tests does not exist there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each check leaves with a code of its own, so a failure tells which one it was. Writing to
    // the console before there is a GUI must not make one. Asking for the look and feel then makes
    // the GUI, and both the caller and the GUI's console have to end up with the same instance,
    // seen here by the shared font.
    EXPECT_EXIT(
        {
            gui::LogToConsole("before");
            if (gui::GUI::s_instance || gui::GUI::s_created)
                std::_Exit(1);
            const util::SharedPtr<gui::LookAndFeel> look = gui::LookAndFeel::GetInstance();
            if (!gui::GUI::s_instance || look != gui::LookAndFeel::s_instance)
                std::_Exit(2);
            // The GUI's own components took their style from the same instance.
            if (gui::GUI::GetInstance()->GetConsole()->GetTextStyle().font != look->GetGUIFont())
                std::_Exit(3);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The other end of the GUI's life. The script scope holds the GUI as the variable "GUI", so
    // that entry is removed before the instance pointer is cleared. Afterwards one text goes
    // straight to the console function and one through the logger, and exit code 2 reports that
    // either of them brought a new GUI into being.
    EXPECT_EXIT(
        {
            gui::GUI& gui = *gui::GUI::GetInstance();
            // A component of the tree whose tooltip is on show while the GUI goes.
            {
                const gui::ComponentPtr owner(new gui::Component(gui::LayoutPtr()));
                owner->SetTooltip(gui::ComponentPtr(new gui::Component(gui::LayoutPtr())));
                gui.GetTooltipLayer()->AddChild(owner->GetTooltip());
                gui.GetMainPanel()->AddChild(owner);
            }
            gui::LogToConsole("while alive");
            if (gui.GetConsole()->GetLines().back() != "while alive")
                std::_Exit(1);
            script::Parser::GetInstance()->GetRootScope()->RemoveVariable("GUI");
            gui::GUI::s_instance = nullptr;
            gui::LogToConsole("after");
            logging::Logger::GetInstance()->Log(logging::LOG_WARNING, "after, through the log");
            std::_Exit(gui::GUI::s_instance ? 2 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
