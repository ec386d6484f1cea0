/*
 * Checks when script attributes are evaluated, along with the per-frame poke and the callbacks of
 * function attributes. An attribute bound to a function sits in the static set
 * AbstractAttrib::s_calcSet, and CalcAll evaluates the entries in order. TestAttrib writes its
 * name to a journal on each evaluation, and Pass clears that journal, runs CalcAll and returns the
 * names, so a test can compare order and number of evaluations. The set outlives a single test, so
 * the fixture has to unbind its attributes at the end.
 */
#include "script/Attributes.h"
#include "ScriptTestHelpers.h"
#include "script/ValueConversions.h"
#include "util/Callback.h"

#include <functional>
#include <iterator>

namespace
{

using script::AbstractAttrib;
using script::ObjectPtr;

// An integer attribute that records every evaluation in a shared journal.
class TestAttrib : public AbstractAttrib
{
public:
    // Keeps a reference to the journal, which must outlive the attribute.
    TestAttrib(const util::String& name, util::StringList& journal)
        : AbstractAttrib(name, ObjectPtr(new script::Value<int>(0)), false), m_journal(journal)
    {
    }

    bool IsDefault() const override { return m_native == 0; }

    // A refused result puts the native value back as a plain value, as typed attributes do.
    void CalcValueFromObject() override
    {
        // Recorded before the hook and the evaluation, so a run that throws still appears in the
        // journal.
        m_journal.push_back(GetName());
        if (onCalc)
            onCalc();
        const ObjectPtr result = script::EvaluateIfFunction(GetValue(), m_settings);
        // The pointer is null when the result is not an integer, such as a string or a list. The
        // assignment in the else branch evaluates the attribute again, this time with a plain
        // integer, so it ends there.
        if (const int* value = testsupport::ValueOf<int>(result))
            m_native = *value;
        else
            SetValue(script::ToObject(m_native));
    }

    int m_native = 0;
    // Runs inside the evaluation, which lets a test assign, throw or start another pass in the
    // middle of a walk.
    std::function<void()> onCalc;

private:
    util::StringList& m_journal;
    script::Settings m_settings;
};

using TestAttribPtr = util::SharedPtr<TestAttrib>;

ObjectPtr Returning(int value)
{
    return ObjectPtr(
        new script::IntrinsicCmd([value] { return ObjectPtr(new script::Value<int>(value)); }));
}

class AttributesTest : public ::testing::Test
{
protected:
    // Plain values unbind both attributes, and the pass that follows lets the static set drop what
    // is left. The assignments evaluate the attributes once more, so a hook that throws or refers
    // to a test's locals must be cleared before this runs.
    ~AttributesTest() override
    {
        a->SetValue(script::ToObject(0));
        b->SetValue(script::ToObject(0));
        AbstractAttrib::CalcAll();
    }

    size_t CalcSetSize() const
    {
        return size_t(
            std::distance(AbstractAttrib::s_calcSet.begin(), AbstractAttrib::s_calcSet.end()));
    }

    util::StringList Pass()
    {
        journal.clear();
        AbstractAttrib::CalcAll();
        return journal;
    }

    // Must stay declared ahead of a and b, which take a reference to it while they are
    // constructed.
    util::StringList journal;
    TestAttribPtr a{new TestAttrib("a", journal)};
    TestAttribPtr b{new TestAttrib("b", journal)};
};

TEST_F(AttributesTest, BindingFollowsTheLastAssignment)
{
    a->SetValue(Returning(1));
    b->SetValue(Returning(2));
    EXPECT_EQ((util::StringList{"a", "b"}), Pass());
    EXPECT_EQ(1, a->m_native);
    a->SetValue(Returning(3));
    // Binding a new function moves a behind b but adds no second entry: the size checked below
    // stays 2.
    EXPECT_EQ((util::StringList{"b", "a"}), Pass());
    EXPECT_EQ(3, a->m_native);
    EXPECT_EQ(2u, CalcSetSize());
    b->SetValue(script::ToObject(9));
    EXPECT_EQ((util::StringList{"a"}), Pass());
    EXPECT_EQ(9, b->m_native);
    const ObjectPtr same = a->GetValue();
    journal.clear();
    // Assigning the very object it already holds causes no evaluation.
    a->SetValue(same);
    EXPECT_TRUE(journal.empty());
    // A list is no integer, so it is refused and replaced by a plain value, which also ends the
    // binding.
    a->SetValue(ObjectPtr(new script::List()));
    EXPECT_TRUE(Pass().empty());
}

// The assignment evaluates the function at once. Its string result is refused and a plain integer
// takes the function's place, so nothing enters the set.
TEST_F(AttributesTest, RefusedFunctionIsNotBound)
{
    a->SetValue(
        ObjectPtr(new script::IntrinsicCmd([] { return script::ToObject(util::String("x")); })));
    EXPECT_EQ(0u, CalcSetSize());
    EXPECT_TRUE(testsupport::ValueOf<int>(a->GetValue()));
}

TEST_F(AttributesTest, DeadEntriesAreDroppedAndChangesDuringTheWalkWait)
{
    {
        TestAttribPtr doomed(new TestAttrib("doomed", journal));
        doomed->SetValue(Returning(1));
    }
    a->SetValue(Returning(1));
    // The first pass evaluates a, whose hook evaluates b by assigning to it, giving "a", "b". If
    // the walk also picked up the new entry, the journal would read "a", "b", "b".
    a->onCalc = [this] { b->SetValue(Returning(2)); };
    // b is evaluated by its assignment only; the walk takes it from the next pass on.
    EXPECT_EQ((util::StringList{"a", "b"}), Pass());
    EXPECT_EQ(2u, CalcSetSize());
    a->onCalc = nullptr;
    EXPECT_EQ((util::StringList{"a", "b"}), Pass());
}

TEST_F(AttributesTest, FailingEntryIsReportedAndTheNextStillRuns)
{
    a->SetValue(Returning(1));
    b->SetValue(Returning(2));
    // Set only after the assignment, which evaluates a by itself and would meet the exception
    // outside the pass.
    a->onCalc = [] { throw std::runtime_error("broken"); };
    testsupport::LogCapture capture;
    EXPECT_NO_THROW(Pass());
    EXPECT_EQ(2, b->m_native);
    EXPECT_TRUE(testsupport::HasLogStartingWith(capture, "Caught exception: broken"));
    EXPECT_EQ(2u, CalcSetSize());
    a->onCalc = nullptr;
}

TEST_F(AttributesTest, NestedPassReturnsAtOnce)
{
    a->SetValue(Returning(1));
    int nested = 0;
    // Without the early return, a would be evaluated again from its own hook, over and over. The
    // count of 1 shows that the inner call did no work.
    a->onCalc = [&nested]
    {
        ++nested;
        AbstractAttrib::CalcAll();
    };
    EXPECT_EQ((util::StringList{"a"}), Pass());
    EXPECT_EQ(1, nested);
    // The hook refers to the local counter, which is gone when the fixture's destructor evaluates
    // a again.
    a->onCalc = nullptr;
}

class Poked : public util::Pointee, public script::PokeMeOncePerFrame
{
public:
    void Poke() override
    {
        // Counted before the throw, so a failing poke is counted too.
        ++count;
        if (fail)
            throw std::runtime_error("poke failed");
    }
    int count = 0;
    bool fail = false;
};

TEST(PokeMeOncePerFrameTest, EveryLiveObjectIsPokedEvenWhenOneFails)
{
    Poked first;
    Poked second;
    first.fail = true;
    testsupport::LogCapture capture;
    EXPECT_NO_THROW(script::PokeMeOncePerFrame::PokeAll());
    EXPECT_EQ(1, first.count);
    EXPECT_EQ(1, second.count);
    EXPECT_TRUE(testsupport::HasLogStartingWith(capture, "Caught exception: poke failed"));
}

class Counter : public util::Pointee
{
public:
    void Count() { ++count; }
    int count = 0;
};

TEST(FunctionAttribTest, DefaultsAndCallbacks)
{
    const util::SharedPtr<Counter> counter(new Counter());
    const script::FunctionAttribPtr attrib(
        new script::FunctionAttrib("onCollide", script::EmptyFunctionOfE()));
    attrib->GetCallbacks().Add(util::MakeCallback(&Counter::Count, counter.Get()));
    EXPECT_TRUE(attrib->IsDefault());
    EXPECT_EQ(script::EmptyFunctionOfE(), script::EmptyFunctionOfE());
    EXPECT_EQ("(e)=>{}", script::EmptyFunctionOfE()->ToString());
    // Assigning the value it already holds still runs the callback.
    attrib->SetValue(attrib->GetValue());
    EXPECT_EQ(1, counter->count);
    const script::ReflectedPtr scope(new script::Reflected("scope", nullptr));
    const ObjectPtr handler(
        new script::Function(scope, {"e"}, script::CodeBlockPtr(new script::CodeBlock())));
    // A function with an empty body is still not the default, although it does as little as
    // "(e)=>{}".
    attrib->SetValue(handler);
    EXPECT_FALSE(attrib->IsDefault());
    EXPECT_EQ(2, counter->count);
    // The null pointer and each of these empty or error results must bring the default back.
    for (const ObjectPtr& value :
         {ObjectPtr(), ObjectPtr(new script::NullObject()), ObjectPtr(new script::ErrorObject()),
          ObjectPtr(new script::Void()), ObjectPtr(new script::Unbound())})
    {
        attrib->SetValue(value);
        EXPECT_TRUE(attrib->IsDefault());
    }
}

} // namespace
