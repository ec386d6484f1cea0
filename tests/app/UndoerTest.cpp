#include "PublishedSceneObjects.h"
#include "SceneFixture.h"

#include "app/App.h"
#include "app/base/Settings.h"
#include "app/files/Serializer.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "script/Parser.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

// The undo service's two stacks, with steps that only note their calls.
namespace
{

using util::String;
using util::StringList;

// How one operation of a test step ends.
enum class Outcome
{
    kReturns,
    kThrowsStandard,
    kThrowsOther,
};

// Notes each call as "name.Operation" and ends it as told.
class NotingStep : public app::Action
{
public:
    NotingStep(const String& name, StringList& calls) : Action(name), m_calls(calls) {}

    void Do() override { Run("Do", doing); }
    void Undo() override { Run("Undo", undoing); }
    void Redo() override { Run("Redo", redoing); }

    Outcome doing = Outcome::kReturns;
    Outcome undoing = Outcome::kReturns;
    Outcome redoing = Outcome::kReturns;

private:
    void Run(const char* operation, Outcome outcome)
    {
        m_calls.push_back(GetName() + "." + operation);
        if (outcome == Outcome::kThrowsStandard)
            throw std::runtime_error(GetName() + " failed in " + operation);
        if (outcome == Outcome::kThrowsOther)
            throw 7;
    }

    StringList& m_calls;
};

using NotingStepPtr = util::SharedPtr<NotingStep>;

// A change callback that fails.
class FailingListener : public util::Pointee
{
public:
    void Fail() { throw std::runtime_error("listener broke"); }
};

StringList NamesOf(const app::ActionStack& stack)
{
    StringList names;
    for (const app::ActionPtr& action : stack)
        names.push_back(action->GetName());
    return names;
}

// "Step" + 1 … last, or from first down to last when first > last.
StringList StepNames(int first, int last)
{
    StringList names;
    const int direction = first <= last ? 1 : -1;
    for (int i = first; i != last + direction; i += direction)
        names.push_back("Step" + std::to_string(i));
    return names;
}

// A history of its own in each test, with its change callbacks counted; "maxUndo" back at its
// default afterwards.
class UndoerTest : public apptest::SceneTest
{
protected:
    UndoerTest() : m_undoer(*app::Undoer::GetInstance())
    {
        m_undoer.GetChangeCallbacks().Add(m_changes->Callback());
    }
    ~UndoerTest() override
    {
        MaxUndo()->ResetToDefault();
        MaxUndoMB()->ResetToDefault();
        // The restores of the snapshot steps left the scene's entities in the reader's tables.
        app::Serializer::GetInstance()->BeginReading();
    }

    static script::AttribHandle<unsigned> MaxUndo()
    {
        return app::App::GetInstance()->GetMaxUndoAttrib();
    }
    static script::AttribHandle<unsigned> MaxUndoMB()
    {
        return app::GetSettings().GetMaxUndoMBAttrib();
    }
    NotingStepPtr Step(const String& name) { return NotingStepPtr(new NotingStep(name, m_calls)); }
    // Does Step1 … Stepcount.
    std::vector<NotingStepPtr> DoSteps(int count)
    {
        std::vector<NotingStepPtr> steps;
        for (int i = 1; i <= count; ++i)
        {
            steps.push_back(Step("Step" + std::to_string(i)));
            m_undoer.Do(steps.back());
        }
        return steps;
    }
    // How many times the action stands in the two stacks together.
    long Occurrences(const app::ActionPtr& action) const
    {
        return std::count(m_undoer.GetUndoStack().begin(), m_undoer.GetUndoStack().end(), action) +
               std::count(m_undoer.GetRedoStack().begin(), m_undoer.GetRedoStack().end(), action);
    }

    // Snapshots name the published objects in their settings statements.
    apptest::PublishedSceneObjects m_published;
    app::Undoer& m_undoer;
    const util::SharedPtr<apptest::Counter> m_changes{new apptest::Counter};
    StringList m_calls;
};

TEST_F(UndoerTest, AFullHistoryDropsItsOldestStep)
{
    ASSERT_EQ(35u, m_undoer.GetMaxUndo());
    std::vector<NotingStepPtr> steps = DoSteps(35);
    const util::WeakPtr<NotingStep> first(steps.front().Get());
    steps.clear();
    m_undoer.Do(Step("Step36"));
    EXPECT_EQ(StepNames(2, 36), NamesOf(m_undoer.GetUndoStack()));
    EXPECT_FALSE(first.Get()) << "the dropped step is released";
    EXPECT_EQ(36, m_changes->calls);

    // Each undo moves its step over; the redo stack is bounded as well.
    for (int i = 0; i < 35; ++i)
        m_undoer.Undo();
    EXPECT_TRUE(m_undoer.GetUndoStack().empty());
    EXPECT_EQ(StepNames(36, 2), NamesOf(m_undoer.GetRedoStack()));
}

// 20 undo and 15 redo steps at "maxUndo" 35, lowered to 10 from script.
TEST_F(UndoerTest, LoweringMaxUndoKeepsTheStepsNearestThePresent)
{
    DoSteps(35);
    for (int i = 0; i < 15; ++i)
        m_undoer.Undo();
    const int changes = m_changes->calls;
    script::Parser::GetInstance()->ExecuteCode("App.maxUndo = 10");
    EXPECT_EQ(10u, m_undoer.GetMaxUndo());
    EXPECT_EQ(StepNames(11, 20), NamesOf(m_undoer.GetUndoStack()));
    EXPECT_EQ(StepNames(30, 21), NamesOf(m_undoer.GetRedoStack()));
    EXPECT_EQ(changes, m_changes->calls) << "a trim runs no change callbacks";

    // Raising it again brings nothing back.
    MaxUndo() = 35;
    EXPECT_EQ(10u, m_undoer.GetUndoStack().size());
    EXPECT_EQ(10u, m_undoer.GetRedoStack().size());
    m_calls.clear();
    for (int i = 0; i < 11; ++i)
        m_undoer.Redo();
    EXPECT_EQ(StepNames(11, 30), NamesOf(m_undoer.GetUndoStack()));
    StringList redone = StepNames(21, 30);
    for (String& name : redone)
        name += ".Redo";
    EXPECT_EQ(redone, m_calls);
}

// Snapshots of 300 boxes, a few hundred kilobytes a step: the oldest steps go beyond
// "maxUndoMB", the newest stay, "maxUndo" still counts, and the last step stays however large.
TEST_F(UndoerTest, LargeSnapshotsStayWithinTheByteBudget)
{
    for (int i = 0; i < 300; ++i)
        AddedBox(math::Vec2(2.0f * float(i), 0));
    const struct
    {
        const char* name;
        unsigned maxUndoMB;
        unsigned maxUndo;
    } rows[] = {
        {"the bytes bound", 1, 35},
        {"the steps bound", 1, 2},
        {"one step beyond the budget", 0, 35},
    };
    const int pushes = 20;
    for (const auto& row : rows)
    {
        MaxUndoMB() = row.maxUndoMB;
        MaxUndo() = row.maxUndo;
        StringList names;
        for (int i = 1; i <= pushes; ++i)
        {
            names.push_back("Snapshot" + std::to_string(i));
            m_undoer.PushSnapshot(app::SnapshotPtr(new app::Snapshot), names.back());
        }
        const uint64_t budget = uint64_t(row.maxUndoMB) << 20;
        const uint64_t stepBytes = m_undoer.GetUndoTop()->GetByteSize();
        ASSERT_LT(uint64_t(100000), stepBytes) << row.name;
        const size_t fitting = std::max<size_t>(1, size_t(budget / stepBytes));
        ASSERT_LT(fitting, size_t(pushes)) << row.name;
        const size_t kept = std::min<size_t>(fitting, row.maxUndo);
        EXPECT_EQ(StringList(names.end() - long(kept), names.end()),
                  NamesOf(m_undoer.GetUndoStack()))
            << row.name;
        if (kept > 1)
        {
            EXPECT_LE(m_undoer.GetByteSize(), budget) << row.name;
        }

        // Undone, the steps keep within it on the redo stack.
        while (m_undoer.GetUndoTop())
            m_undoer.Undo();
        EXPECT_EQ(kept, m_undoer.GetRedoStack().size()) << row.name;
        MaxUndo() = 0;
    }
}

// At "maxUndo" 0 only Do still runs its action and the change callbacks.
TEST_F(UndoerTest, AtMaxUndoZeroNothingIsRecorded)
{
    MaxUndo() = 0;
    const app::SnapshotPtr before(new app::Snapshot);
    const NotingStepPtr done = Step("Step1");
    const NotingStepPtr pushed = Step("Step2");
    const struct
    {
        const char* name;
        std::function<void()> record;
        StringList calls;
        int changes;
    } rows[] = {
        {"Do", [&] { m_undoer.Do(done); }, {"Step1.Do"}, 1},
        {"PushAction", [&] { m_undoer.PushAction(pushed); }, {}, 0},
        {"PushSnapshot", [&] { m_undoer.PushSnapshot(before, "UndoBox"); }, {}, 0},
    };
    for (const auto& row : rows)
    {
        m_calls.clear();
        m_changes->calls = 0;
        // Not even an after-state that the bound would drop at once.
        const int32_t made = util::Pointee::GetTotalCount();
        row.record();
        EXPECT_EQ(made, util::Pointee::GetTotalCount()) << row.name << ": something was made";
        EXPECT_EQ(row.calls, m_calls) << row.name;
        EXPECT_EQ(row.changes, m_changes->calls) << row.name;
        EXPECT_TRUE(m_undoer.GetUndoStack().empty()) << row.name;
        EXPECT_TRUE(m_undoer.GetRedoStack().empty()) << row.name;
        EXPECT_FALSE(m_undoer.GetUndoTop()) << row.name;
    }
}

TEST_F(UndoerTest, UndoAndRedoMoveTheVerySameStep)
{
    // Empty stacks: nothing runs, nothing is told.
    m_undoer.Undo();
    m_undoer.Redo();
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(0, m_changes->calls);
    EXPECT_FALSE(m_undoer.GetUndoTop());
    EXPECT_FALSE(m_undoer.GetRedoTop());

    const std::vector<NotingStepPtr> steps = DoSteps(3);
    m_calls.clear();
    for (int i = 0; i < 3; ++i)
    {
        m_undoer.Undo();
        EXPECT_EQ(app::ActionPtr(steps[size_t(2 - i)]), m_undoer.GetRedoTop()) << i;
        for (const NotingStepPtr& step : steps)
            EXPECT_EQ(1, Occurrences(step)) << step->GetName() << " after undo " << i;
    }
    m_undoer.Undo();
    EXPECT_EQ(6, m_changes->calls) << "an undo of nothing is not told";

    m_undoer.Redo();
    EXPECT_EQ((StringList{"Step3.Undo", "Step2.Undo", "Step1.Undo", "Step1.Redo"}), m_calls);
    EXPECT_EQ(app::ActionPtr(steps[0]), m_undoer.GetUndoTop());
    EXPECT_EQ(app::ActionPtr(steps[1]), m_undoer.GetRedoTop());
    EXPECT_EQ(7, m_changes->calls);
}

// Every way of recording empties the redo stack, after which Redo does nothing.
TEST_F(UndoerTest, ARecordAfterAnUndoEmptiesTheRedoStack)
{
    const struct
    {
        const char* name;
        std::function<void()> record;
    } rows[] = {
        {"Do", [&] { m_undoer.Do(Step("New")); }},
        {"PushAction", [&] { m_undoer.PushAction(Step("New")); }},
        {"PushSnapshot",
         [&] { m_undoer.PushSnapshot(app::SnapshotPtr(new app::Snapshot), "New"); }},
    };
    for (const auto& row : rows)
    {
        DoSteps(2);
        m_undoer.Undo();
        ASSERT_EQ(1u, m_undoer.GetRedoStack().size()) << row.name;
        row.record();
        EXPECT_TRUE(m_undoer.GetRedoStack().empty()) << row.name;
        EXPECT_EQ("New", m_undoer.GetUndoTop()->GetName()) << row.name;
        m_calls.clear();
        const int changes = m_changes->calls;
        m_undoer.Redo();
        EXPECT_TRUE(m_calls.empty()) << row.name;
        EXPECT_EQ(changes, m_changes->calls) << row.name;
        while (m_undoer.GetUndoTop())
            m_undoer.Undo();
    }
}

// As the undo list does it: read the top, undo, stop once the step read was the chosen one.
TEST_F(UndoerTest, UndoingBackToAChosenStepStopsThere)
{
    const std::vector<NotingStepPtr> steps = DoSteps(6);
    const app::ActionPtr chosen = steps[2];
    m_calls.clear();
    while (const app::ActionPtr top = m_undoer.GetUndoTop())
    {
        m_undoer.Undo();
        if (top == chosen)
            break;
    }
    EXPECT_EQ((StringList{"Step6.Undo", "Step5.Undo", "Step4.Undo", "Step3.Undo"}), m_calls);
    EXPECT_EQ(chosen, m_undoer.GetRedoTop());
    EXPECT_EQ(app::ActionPtr(steps[1]), m_undoer.GetUndoTop());
}

// Whatever an operation throws is reported at the service's place, logged with its text, and
// the step still lands where it would have; the change callbacks run all the same.
TEST_F(UndoerTest, AFailingStepIsLoggedAndStillMoves)
{
    enum class Operation
    {
        kDo,
        kUndo,
        kRedo,
    };
    const struct
    {
        const char* name;
        Operation operation;
        Outcome outcome;
        const char* warning;
        const char* signature;
    } rows[] = {
        {"Do throws", Operation::kDo, Outcome::kThrowsStandard,
         "Exception caught in Undoer::Do: Failing failed in Do",
         "void app::Undoer::Do(app::ActionPtr)"},
        {"Undo throws", Operation::kUndo, Outcome::kThrowsStandard,
         "Exception caught in Undoer::Undo: Failing failed in Undo", "void app::Undoer::Undo()"},
        {"Redo throws", Operation::kRedo, Outcome::kThrowsStandard,
         "Exception caught in Undoer::Redo: Failing failed in Redo", "void app::Undoer::Redo()"},
        {"Do throws an int", Operation::kDo, Outcome::kThrowsOther, "Unknown error in Undoer::Do",
         "void app::Undoer::Do(app::ActionPtr)"},
        {"Undo throws an int", Operation::kUndo, Outcome::kThrowsOther,
         "Unknown error in Undoer::Undo", "void app::Undoer::Undo()"},
        {"Redo throws an int", Operation::kRedo, Outcome::kThrowsOther,
         "Unknown error in Undoer::Redo", "void app::Undoer::Redo()"},
    };
    for (const auto& row : rows)
    {
        const NotingStepPtr step = Step("Failing");
        (row.operation == Operation::kDo     ? step->doing
         : row.operation == Operation::kUndo ? step->undoing
                                             : step->redoing) = row.outcome;
        m_changes->calls = 0;
        testsupport::LogCapture log;
        m_undoer.Do(step);
        if (row.operation != Operation::kDo)
            m_undoer.Undo();
        if (row.operation == Operation::kRedo)
            m_undoer.Redo();

        const StringList warnings = log.Texts({logging::LOG_WARNING});
        ASSERT_EQ(2u, warnings.size()) << row.name;
        EXPECT_NE(String::npos, warnings[0].find("app/undo/Undoer.cpp:"))
            << row.name << warnings[0];
        EXPECT_TRUE(util::EndsWith(warnings[0], row.signature)) << row.name << warnings[0];
        EXPECT_EQ(row.warning, warnings[1]) << row.name;
        const app::ActionPtr top =
            row.operation == Operation::kUndo ? m_undoer.GetRedoTop() : m_undoer.GetUndoTop();
        EXPECT_EQ(app::ActionPtr(step), top) << row.name;
        EXPECT_EQ(row.operation == Operation::kDo     ? 1
                  : row.operation == Operation::kUndo ? 2
                                                      : 3,
                  m_changes->calls)
            << row.name;
    }

    // A step whose undo failed is redone by its Redo later.
    m_calls.clear();
    const NotingStepPtr step = Step("Stubborn");
    step->undoing = Outcome::kThrowsStandard;
    m_undoer.Do(step);
    m_undoer.Undo();
    m_undoer.Redo();
    EXPECT_EQ((StringList{"Stubborn.Do", "Stubborn.Undo", "Stubborn.Redo"}), m_calls);
}

TEST_F(UndoerTest, AFailingChangeCallbackIsLoggedAndTheChangeStands)
{
    FailingListener listener;
    m_undoer.GetChangeCallbacks().Add(util::MakeCallback(&FailingListener::Fail, &listener));
    testsupport::LogCapture log;
    m_undoer.Do(Step("Step1"));
    EXPECT_EQ(StringList{"Step1"}, NamesOf(m_undoer.GetUndoStack()));
    EXPECT_EQ(1, m_changes->calls);
    const StringList warnings = log.Texts({logging::LOG_WARNING});
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                            [](const String& text)
                            { return util::EndsWith(text, "listener broke"); }))
        << warnings.size();
}

// The callbacks go first, then the redo steps, then the undo steps.
TEST_F(UndoerTest, ReleasingTheServiceReleasesCallbacksThenRedoThenUndoSteps)
{
    apptest::DeathRecorder deaths;
    {
        const util::CallbackPtr callback = m_changes->Callback();
        m_undoer.GetChangeCallbacks().Add(callback);
        deaths.Watch(*callback, "callback");
        const std::vector<NotingStepPtr> steps = DoSteps(2);
        m_undoer.Undo();
        deaths.Watch(*steps[0], "undo step");
        deaths.Watch(*steps[1], "redo step");
    }
    renderingtest::ForgetService<app::Undoer>();
    EXPECT_EQ((std::vector<String>{"callback", "redo step", "undo step"}), deaths.Deaths());
}

// "Undo" and "Redo" of "App" walk the history; scene code may not.
TEST_F(UndoerTest, TheApplicationCommandsWalkTheHistory)
{
    DoSteps(2);
    m_calls.clear();
    script::Parser& parser = *script::Parser::GetInstance();
    testsupport::LogCapture log;
    parser.ExecuteCode("App.Undo; App.Undo; App.Redo");
    EXPECT_EQ((StringList{"Step2.Undo", "Step1.Undo", "Step1.Redo"}), m_calls);
    EXPECT_TRUE(log.Texts({logging::LOG_WARNING}).empty());

    m_calls.clear();
    parser.ExecuteSceneCode("App.Undo; App.Redo", "hostile.vxn");
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ((StringList{"Undo refused in scene code", "Redo refused in scene code"}),
              log.Texts({logging::LOG_WARNING}));
    EXPECT_EQ("35", parser.ExecuteToString("App.maxUndo"));
}

} // namespace
