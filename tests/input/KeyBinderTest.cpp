/*
 * Drives the parser's Keys object from both ends: script text binds and unbinds button
 * combinations, and simulated key presses fire them. Bound functions report back through
 * KeyProbe.hit, whose text Journal() returns and clears. The parser is one shared instance, so the
 * fixture adds its probe to the root scope for each test and afterwards removes the bindings and
 * the probe. Journal() and Bound() sort their results, so the expected values say nothing about
 * order.
 */
#include "ChordFixture.h"

#include "script/Expressions.h"
#include "script/KeyBinder.h"
#include "script/Parser.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

#include <algorithm>
#include <string>

namespace
{

using script::ObjectPtr;

using namespace fixture::keys;

// The script's window on the test: "KeyProbe.hit" appends its text to the journal.
class KeyProbe : public script::Reflected
{
public:
    KeyProbe() : Reflected("KeyProbe", util::WeakPtr<script::ClassObject>())
    {
        AddStringCmd("hit", [this](const util::String& text) { journal += text; });
    }

    std::string journal;
};

class KeyBinderTest : public fixture::ChordTest
{
protected:
    KeyBinderTest() : m_parser(*script::Parser::GetInstance()), m_probe(new KeyProbe())
    {
        m_parser.GetRootScope()->AddReflectedChild(m_probe);
    }

    // Bindings live in the shared parser, so one left behind could fire in a later test. Bound()
    // returns copies of the texts, so unbinding does not disturb the loop.
    ~KeyBinderTest() override
    {
        for (const std::string& text : Bound())
            Binder().Unbind(String(text));
        m_parser.GetRootScope()->RemoveVariable("KeyProbe");
    }

    static ObjectPtr String(const std::string& text)
    {
        return ObjectPtr(new script::Value<std::string>(text));
    }

    script::KeyBinder& Binder()
    {
        return dynamic_cast<script::KeyBinder&>(*m_parser.GetRootScope()->FindValue("Keys"));
    }

    // "" when every statement runs, else "error: " and the message of the first failure.
    std::string Run(const std::string& text)
    {
        const script::ReflectedPtr& root = m_parser.GetRootScope();
        try
        {
            // Parsing is inside the try as well, so a syntax error also comes back as text.
            // Statements before a failing one have already taken effect.
            const script::CodeBlockPtr code =
                m_parser.ParseOrThrow(script::Tokenizer::Tokenize(text), root);
            for (const script::ExpressionPtr& statement : code->GetStatements())
                statement->Evaluate(root, script::Settings());
        }
        catch (const std::exception& e)
        {
            return std::string("error: ") + e.what();
        }
        return "";
    }

    // The texts of the bound combinations, sorted.
    std::vector<std::string> Bound()
    {
        std::vector<std::string> texts;
        for (const auto& binding : Binder().GetBindings())
            texts.push_back(binding.first->ToString());
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    // What the bound functions wrote, sorted, since relays of one priority run newest first.
    std::string Journal()
    {
        std::string journal = m_probe->journal;
        // Sorts single characters, digits before letters, so "t" followed by "3" reads "3t".
        std::sort(journal.begin(), journal.end());
        m_probe->journal.clear();
        return journal;
    }

    script::Parser& m_parser;
    util::SharedPtr<KeyProbe> m_probe;
};

using Texts = std::vector<std::string>;

TEST_F(KeyBinderTest, EqualCombinationsShareOneBinding)
{
    EXPECT_EQ("", Run("Keys.bind(\"ctrl home\", {KeyProbe.hit(\"1\")})"));
    EXPECT_EQ("", Run("Keys.bind(\"home ctrl\", {KeyProbe.hit(\"2\")})"));
    EXPECT_EQ(Texts{"ctrl home"}, Bound());
    EXPECT_EQ("", Run("Keys.bind(\"toggle ctrl home\", {KeyProbe.hit(\"t\")})"));
    // Without a toggle the leading "on" makes no difference: this replaces the function of the
    // plain combination, while the toggle one stays separate.
    EXPECT_EQ("", Run("Keys.bind(\"on ctrl home\", {KeyProbe.hit(\"3\")})"));
    EXPECT_EQ((Texts{"ctrl home", "toggle ctrl home"}), Bound());
    Press(kLeftCtrl);
    Tap(kHome);
    EXPECT_EQ("3t", Journal());
    // The first tap switched the toggle on and ran its function; this one switches it off, so only
    // the plain binding writes.
    Tap(kHome);
    EXPECT_EQ("3", Journal());
}

TEST_F(KeyBinderTest, RefusalsChangeNothing)
{
    const char* const secondArgument =
        "error: The second argument should be a function taking no arguments";
    const struct
    {
        const char* code;
        const char* error;
    } cases[] = {
        {"Keys.bind(\"\", {1})", "error: Bad button"},
        {"Keys.bind(\"nosuch words\", {1})", "error: Bad button"},
        {"Keys.bind(\"toggle on\", {1})", "error: Bad button"},
        {"Keys.bind(\"a\", (x)=>{x})", secondArgument},
        {"Keys.bind(\"a\", 1)", secondArgument},
        {"Keys.bind(\"a\", \"s\")", secondArgument},
        {"Keys.bind(\"a\", [1])", secondArgument},
        {"Keys.bind(1, {1})", "error: Not a string"},
        {"Keys.unbind(1)", "error: Not a string"},
    };
    const testsupport::LogCapture quiet;
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.error, Run(c.code)) << c.code;
        EXPECT_TRUE(Bound().empty()) << c.code;
    }
    // A built-in command would be saved without itself and fail at every later start.
    const ObjectPtr builtIn(new script::IntrinsicCmd([] { return ObjectPtr(new script::Void()); }));
    try
    {
        Binder().Bind(String("a"), builtIn);
        ADD_FAILURE() << "a built-in command was bound";
    }
    catch (const script::ScriptException& e)
    {
        EXPECT_TRUE(std::string(e.what()).find("{System.exit}") != std::string::npos) << e.what();
    }
    EXPECT_TRUE(Bound().empty());
}

TEST_F(KeyBinderTest, UnbindStopsTheFunctionSilently)
{
    ASSERT_EQ("", Run("Keys.bind(\"a\", {KeyProbe.hit(\"a\")}); Keys.bind(\"b\", {1})"));
    // Unlike bind, unbind accepts a combination that is not bound, and even an empty text, without
    // an error.
    EXPECT_EQ("", Run("Keys.unbind(\"a\"); Keys.unbind(\"c\"); Keys.unbind(\"\")"));
    EXPECT_EQ(Texts{"b"}, Bound());
    const testsupport::LogCapture log;
    Tap(kA);
    EXPECT_EQ("", Journal());
    EXPECT_TRUE(log.Entries().empty());
}

// Script functions report their own failing statements; a native one may throw.
class Failing : public script::AbstractFunction
{
public:
    script::ObjectPtr Call(const script::ObjectList&, const script::Settings&) override
    {
        throw std::runtime_error("broken");
    }
    int GetArgCount() const override { return 0; }
    script::ExpressionPtr ToExpression() const override
    {
        return script::Value<int>(1).ToExpression();
    }
    util::String ToString() const override { return "failing"; }
};

TEST_F(KeyBinderTest, AFailingFunctionIsLoggedAndStaysBound)
{
    // Bound directly, because this function has no script text to pass to Run().
    Binder().Bind(String("toggle a"), ObjectPtr(new Failing()));
    const testsupport::LogCapture log;
    Tap(kA);
    EXPECT_TRUE(log.Contains("Button combination \"toggle a\" bound to bad command: broken"));
    // The leading "on" is the state of the toggle after the tap; the exception undid neither the
    // switch nor the binding.
    EXPECT_EQ(Texts{"on toggle a"}, Bound());
}

// The function's own combination is unbound or rebound, or the table grows under it.
TEST_F(KeyBinderTest, AFiringFunctionMayChangeTheBindings)
{
    // The function removes its own binding while it runs, so it must stay alive until it returns.
    // The second tap finds nothing bound.
    ASSERT_EQ("", Run("Keys.bind(\"a\", {KeyProbe.hit(\"a\"); Keys.unbind(\"a\")})"));
    Tap(kA);
    Tap(kA);
    EXPECT_EQ("a", Journal());
    EXPECT_TRUE(Bound().empty());

    ASSERT_EQ("", Run("Keys.bind(\"a\", {Keys.bind(\"a\", {KeyProbe.hit(\"2\")}); "
                      "KeyProbe.hit(\"1\")})"));
    // The first tap runs the old function to its end although it has just been replaced, and the
    // new one waits for the second tap. Had it fired at once, the journal would read "122".
    Tap(kA);
    Tap(kA);
    EXPECT_EQ("12", Journal());

    std::string many = "{";
    // The remainders by 15 and 4 repeat together only after 60 steps, and each modifier covers 50,
    // so the 100 texts all differ. For i = 1 the text is "b ctrl f2 shift toggle home"; for i = 2
    // it has f3, no toggle, and end.
    for (int i = 1; i <= 100; ++i)
        many += "Keys.bind(\"b ctrl f" + std::to_string(i % 15 + 1) + " " +
                (i <= 50 ? "shift " : "alt ") + (i % 2 ? "toggle" : "") +
                (i % 4 < 2 ? " home" : " end") + "\", {KeyProbe.hit(\"x\")}); ";
    many += "KeyProbe.hit(\"b\")}";
    ASSERT_EQ("", Run("Keys.bind(\"b\", " + many + ")"));
    Tap(kB);
    EXPECT_EQ("b", Journal());
    EXPECT_LT(50u, Bound().size());
    Tap(kB);
    // No "x" appears, because Ctrl and the function keys of the new combinations are not held.
    EXPECT_EQ("b", Journal());
}

TEST_F(KeyBinderTest, SceneCodeMayNotBind)
{
    ASSERT_EQ("", Run("Keys.bind(\"b\", {KeyProbe.hit(\"b\")})"));
    const testsupport::LogCapture log;
    std::string bind;
    std::string unbind;
    {
        const script::SceneCode::Scope scene(
            script::SceneMarkPtr(new script::SceneMark("scene.vxn")));
        bind = Run("Keys.bind(\"a\", {KeyProbe.hit(\"a\")})");
        unbind = Run("Keys.unbind(\"b\")");
    }
    // A refusal is logged and not thrown, so the statement seems to succeed, and only the log and
    // the unchanged bindings tell.
    EXPECT_EQ("", bind);
    EXPECT_EQ("", unbind);
    EXPECT_TRUE(log.Contains("Keys.bind refused in scene code"));
    EXPECT_TRUE(log.Contains("Keys.unbind refused in scene code"));
    EXPECT_EQ(Texts{"b"}, Bound());
}

TEST_F(KeyBinderTest, BindingsReadBackFromTheConfiguration)
{
    // With nothing bound the two forms differ: the expression exists but has empty code, while the
    // code block is null.
    const script::ExpressionPtr none = Binder().ToExpression();
    ASSERT_TRUE(none);
    EXPECT_EQ("", none->ToCode());
    EXPECT_FALSE(Binder().ToCodeBlock());

    ASSERT_EQ("", Run("Keys.bind(\"ctrl home\", {KeyProbe.hit(\"h\")}); "
                      "Keys.bind(\"on toggle f5\", {KeyProbe.hit(\"5\")}); "
                      "Keys.bind(\"a\", {KeyProbe.hit(\"a\")})"));
    const Texts bound = Bound();
    ASSERT_EQ((Texts{"a", "ctrl home", "on toggle f5"}), bound);
    const std::string code = Binder().ToExpression()->ToCode();
    EXPECT_NE(std::string::npos, code.find("Keys.bind(\"on toggle f5\", {KeyProbe.hit(\"5\")})"))
        << code;

    const testsupport::ScratchDir dir;
    m_parser.SaveConfig(dir / "config.cfg");
    // Emptied first, so that the bindings compared below can come only from the file.
    for (const std::string& text : bound)
        Binder().Unbind(String(text));
    ASSERT_TRUE(Bound().empty());
    m_parser.LoadConfig(dir / "config.cfg");
    EXPECT_EQ(bound, Bound());

    Press(kLeftCtrl);
    Tap(kHome);
    Release(kLeftCtrl);
    Tap(kA);
    // The saved "on" brings the toggle back switched on, so this tap turns it off and writes
    // nothing; the next one turns it on and writes "5".
    Tap(kF5);
    EXPECT_EQ("ah", Journal());
    Tap(kF5);
    EXPECT_EQ("5", Journal());
}

} // namespace
