/*
 * Exercises a bind stack on which the last binder bound is current and unbinding it makes the one
 * below current again. FakeBinder writes its DoBind and DoUnbind calls to s_calls, and the tests
 * compare that record with the expected order. FailedAssertion turns a refused call into the text
 * of the condition that failed. The stack is shared by all FakeBinder objects and outlives a test,
 * so each test unwinds what it has bound before it ends.
 */
#include "util/StackedBind.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Calls = std::vector<std::string>;

// Kept outside the binders because the hooks are const and because the record is read after a
// binder has died.
Calls s_calls;

// Binding makes the binder's name current, unbinding makes "none" current. A binder that
// leaves the stack itself does so while its DoUnbind still works, as a real one would.
class FakeBinder : public util::StackedBind<FakeBinder>
{
public:
    explicit FakeBinder(std::string name, bool leavesItself = false)
        : m_name(std::move(name)), m_leavesItself(leavesItself)
    {
    }
    ~FakeBinder() override
    {
        // Here the object is still a FakeBinder, so DoUnbind is reached. Once the base destructor
        // runs, the derived part is gone and "none" can no longer be recorded.
        if (m_leavesItself)
            LeaveStack();
    }

protected:
    void DoBind() const override { s_calls.push_back(m_name); }
    void DoUnbind() const override { s_calls.push_back("none"); }

private:
    std::string m_name;
    bool m_leavesItself;
};

// The text of the data assertion a call fails, "" when it passes.
template <class Call> std::string FailedAssertion(Call call)
{
    try
    {
        call();
    }
    catch (const BadDataException& e)
    {
        const std::string what = e.what();
        // Takes the first quoted part of the message. Without a quote, npos + 1 wraps to 0 and the
        // whole message is returned, so the failure still shows.
        const size_t start = what.find('"') + 1;
        return what.substr(start, what.find('"', start) - start);
    }
    return "";
}

class StackedBindTest : public testing::Test
{
protected:
    void SetUp() override { s_calls.clear(); }
    testsupport::LogCapture m_log;
};

TEST_F(StackedBindTest, NestedBindsMakeTheOuterBinderCurrentAgain)
{
    const FakeBinder a("A"), b("B");
    const util::AbstractBinder& binderA = a;
    const util::AbstractBinder& binderB = b;
    binderA.Bind();
    binderB.Bind();
    binderB.Unbind();
    binderA.Unbind();
    // A's bind gives "A"; B's bind first unbinds A, giving "none", "B"; B's unbind gives "none",
    // "A"; A's unbind gives the last "none".
    EXPECT_EQ((Calls{"A", "none", "B", "none", "A", "none"}), s_calls);

    // The same binder twice nests too and needs two unbinds.
    s_calls.clear();
    a.Bind();
    a.Bind();
    a.Unbind();
    a.Unbind();
    EXPECT_EQ((Calls{"A", "none", "A", "none", "A", "none"}), s_calls);
    EXPECT_EQ("!s_stack.empty()", FailedAssertion([&] { a.Unbind(); }));
}

TEST_F(StackedBindTest, TheHundredAndFirstBindFailsAndTheHundredthStaysCurrent)
{
    // The stack compares binder addresses, so the binders are held by pointer and stay put while
    // the vector grows.
    std::vector<std::unique_ptr<FakeBinder>> binders;
    for (int i = 0; i < 101; ++i)
        binders.push_back(std::make_unique<FakeBinder>(std::to_string(i)));
    for (int i = 0; i < 100; ++i)
        binders[i]->Bind();

    s_calls.clear();
    // With 99 entries the hundredth bind passes; with 100 the condition is false. It must be
    // tested before the current binder is unbound, hence the empty record.
    EXPECT_EQ("s_stack.size() < 100", FailedAssertion([&] { binders[100]->Bind(); }));
    EXPECT_TRUE(s_calls.empty());
    EXPECT_EQ("s_stack.top() == this", FailedAssertion([&] { binders[100]->Unbind(); }));

    binders[99]->Unbind();
    EXPECT_EQ((Calls{"none", "98"}), s_calls);
    for (int i = 98; i >= 0; --i)
        binders[i]->Unbind();
    EXPECT_EQ("none", s_calls.back());
    EXPECT_EQ("!s_stack.empty()", FailedAssertion([&] { binders[0]->Unbind(); }));
}

TEST_F(StackedBindTest, FailingUnbindsChangeNothing)
{
    const FakeBinder a("A"), b("B");
    const struct
    {
        const char* name;
        const FakeBinder* bound[2];
        const FakeBinder* unbound;
        // The empty stack has an assertion of its own, tested before the top is looked at.
        const char* assertion;
    } cases[] = {
        {"empty stack", {nullptr, nullptr}, &a, "!s_stack.empty()"},
        {"not on the stack", {&a, nullptr}, &b, "s_stack.top() == this"},
        {"below the top", {&a, &b}, &a, "s_stack.top() == this"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const FakeBinder* binder : c.bound)
            if (binder)
                binder->Bind();
        s_calls.clear();
        EXPECT_EQ(c.assertion, FailedAssertion([&] { c.unbound->Unbind(); }));
        EXPECT_TRUE(s_calls.empty());
        // The stack is as it was: the pairs unwind in order.
        for (int i = 1; i >= 0; --i)
        {
            if (!c.bound[i])
                continue;
            EXPECT_EQ("", FailedAssertion([&] { c.bound[i]->Unbind(); }));
        }
        // An entry left behind would change this assertion and spoil the next case, which uses the
        // same stack.
        EXPECT_EQ("!s_stack.empty()", FailedAssertion([&] { a.Unbind(); }));
    }
}

TEST_F(StackedBindTest, ABinderDestroyedWhileBoundIsTakenOffTheStack)
{
    const std::string error = "A bound object was destroyed; it is taken off the bind stack";
    const struct
    {
        const char* name;
        // Bound in this order; "D" is the binder that dies.
        std::vector<std::string> bound;
        bool leavesItself;
        // For D, A, D, both entries of D go at once and A is bound again, giving just "A". When D
        // lies below A, the current binder does not change and nothing is called.
        Calls atDeath;
        Calls unwinding;
    } cases[] = {
        {"current, with one below", {"A", "D"}, false, {"A"}, {"none"}},
        {"below the current one", {"D", "A"}, false, {}, {"none"}},
        {"twice, around another", {"D", "A", "D"}, false, {"A"}, {"none"}},
        {"alone, by the base", {"D"}, false, {}, {}},
        {"alone, by itself", {"D"}, true, {"none"}, {}},
        {"not bound", {"A"}, false, {}, {"none"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const FakeBinder a("A");
        auto dying = std::make_unique<FakeBinder>("D", c.leavesItself);
        for (const std::string& name : c.bound)
            (name == "A" ? static_cast<const FakeBinder&>(a) : *dying).Bind();
        // The error logged by the case before must not be counted for this one.
        m_log.Clear();
        s_calls.clear();
        dying.reset();
        EXPECT_EQ(c.atDeath, s_calls);
        const bool wasBound = c.name != std::string("not bound");
        EXPECT_EQ(wasBound ? util::StringList{error} : util::StringList{}, m_log.Texts());

        s_calls.clear();
        // Unbinds A until the stack refuses. A dead binder left on top would stop this at once and
        // leave the record short.
        while (FailedAssertion([&] { a.Unbind(); }).empty())
        {
        }
        EXPECT_EQ(c.unwinding, s_calls);
    }
}

} // namespace
