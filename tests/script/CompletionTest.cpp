/*
 * Tests name completion, which takes a text and a scope, rewrites the text in place and returns
 * the candidates when several names remain. The fixture fills the root scope with names that share
 * prefixes, differ in case, own members or lead to another object. A table of inputs then checks
 * both outputs together. The last test works on the parser singleton instead and has to clean up
 * after itself.
 */
#include "ScriptTestHelpers.h"

namespace
{

using script::ObjectPtr;

class CompletionTest : public testsupport::ScriptFixture
{
protected:
    CompletionTest()
    {
        Run("alpha := 1; Alpine := 2; beta := 3; num := 5; pq1 := 6; pqr := 7");
        const script::ReflectedPtr obj(new script::Reflected("Obj", nullptr));
        m_root->AddReflectedChild(obj);
        for (const char* name : {"Width", "height", "hue"})
            obj->AddVariable(name, ObjectPtr(new script::Value<int>(1)));
        // Without members there is nothing to go on to, so this name completes with no trailing
        // dot, unlike Obj and pq.
        m_root->AddVariable("Empty", ObjectPtr(new script::ClassObject()));
        const script::ClassObjectPtr pq(new script::ClassObject());
        pq->AddVariable("z", ObjectPtr(new script::Value<int>(1)));
        m_root->AddVariable("pq", pq);
        // Aliases: functions that only name another object.
        Run("Link := {Obj}; Broken := {nowhere}; Owned := {Obj.nowhere}");
    }
};

TEST_F(CompletionTest, CompletesTheTrailingNameThroughTheMembersOfClassObjects)
{
    struct Row
    {
        const char* text;
        const char* completed;
        util::StringList candidates;
    };
    // Matching ignores case and the text grows to the longest shared prefix: "al" fits Alpine and
    // alpha, so it becomes "alp" and both are returned. A single match is written out with no
    // candidates. Once a path resolves, its spelling is corrected even if the last name fits
    // nothing ("OBJ.xyz" gives "Obj.xyz"); a path that does not resolve stays as typed. Candidates
    // are sorted with capitals first.
    const Row rows[] = {
        {"al", "alp", {"Alpine", "alpha"}},
        {"AL", "Alp", {"Alpine", "alpha"}},
        {"x = be", "x = beta", {}},
        {"f(ob", "f(Obj.", {}},
        {"em", "Empty", {}},
        {"obj.", "Obj.", {"Width", "height", "hue"}},
        {"OBJ.H", "Obj.h", {"height", "hue"}},
        {"OBJ.xyz", "Obj.xyz", {}},
        {"nothing.he", "nothing.he", {}},
        {"num.x", "num.x", {}},
        {"link.w", "Link.Width", {}},
        {"broken.x", "broken.x", {}},
        {"owned.x", "owned.x", {}},
        {"pq", "pq", {"pq.", "pq1", "pqr"}},
        {"zz", "zz", {}},
        {"a + ",
         "a + ",
         {"Alpine", "Broken", "Empty", "Link", "Obj.", "Owned", "add", "alpha", "beta", "mul",
          "neg", "num", "pow", "pq.", "pq1", "pqr", "sub"}},
    };
    for (const Row& row : rows)
    {
        // Complete changes its argument, so each row works on a copy.
        util::String text = row.text;
        util::StringList candidates;
        ASSERT_NO_THROW(candidates = m_parser.Complete(text, m_root)) << row.text;
        EXPECT_EQ(row.completed, text) << row.text;
        EXPECT_EQ(row.candidates, candidates) << row.text;
    }
}

TEST_F(CompletionTest, AnEmptyTextWithOneMemberBecomesThatName)
{
    const script::ClassObjectPtr scope(new script::ClassObject());
    scope->AddVariable("Only", ObjectPtr(new script::Value<int>(1)));
    util::String text;
    // An empty text matches every member; with just one there is no choice left to offer.
    EXPECT_TRUE(m_parser.Complete(text, scope).empty());
    EXPECT_EQ("Only", text);
}

TEST(PublishTest, PublishedObjectsJoinTheRootScopeUnderUniqueNamesAndComplete)
{
    const script::ReflectedPtr root = script::Parser::GetInstance()->GetRootScope();
    const script::ReflectedPtr first(new script::Reflected("CompletionProbe", nullptr));
    first->AddVariable("Value", ObjectPtr(new script::Value<int>(1)));
    const script::ReflectedPtr second(new script::Reflected("completionprobe", nullptr));
    // The two names differ only in case and so collide. The second object is renamed on
    // publishing, which is why its name is read back from the object below.
    script::Reflected::Publish(first);
    script::Reflected::Publish(second);
    EXPECT_EQ(first.Get(), root->FindValue("CompletionProbe").Get());
    EXPECT_TRUE(util::StartsWith(second->GetReflectedName(), "completionprobe_"));
    EXPECT_EQ(second.Get(), root->FindValue(second->GetReflectedName()).Get());
    EXPECT_THROW(script::Reflected::Publish(script::ReflectedPtr()), std::runtime_error);

    util::String text = "x = CompletionProbe.v";
    EXPECT_TRUE(script::Parser::GetInstance()->Complete(text).empty());
    EXPECT_EQ("x = CompletionProbe.Value", text);
    // The singleton's root scope outlives this test, so both names are taken out again, the second
    // under the name it was given.
    root->RemoveVariable(first->GetReflectedName());
    root->RemoveVariable(second->GetReflectedName());
}

} // namespace
