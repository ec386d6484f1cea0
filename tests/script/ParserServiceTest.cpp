/*
 * Tests the script parser service at its edges: source text goes in and values, error lines or log
 * entries come out, and root scope members go out to a configuration file and come back. The
 * fixture supplies the parser, the root scope and the captured log that the tests share.
 * Round-trip tests save, overwrite the live values, then load, so a load that did nothing could
 * not pass. Tests that redirect the error output or build reference loops undo this before they
 * return, because the redirect captures a local and the loops keep their objects alive.
 */
#include "ScriptTestHelpers.h"
#include "ServiceFixture.h"

#include "script/Attributes.h"
#include "script/KeyBinder.h"
#include "script/TypedAttributes.h"
#include "support/ConfigRoundTrip.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"
#include "util/Version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using script::ObjectPtr;

// Makes runs of the parser's update visible: the tests only construct one and read m_pokes, with
// no registration call of their own.
class PokeCounter : public script::PokeMeOncePerFrame
{
public:
    void Poke() override { ++m_pokes; }
    int m_pokes = 0;
};

// A fresh directory under /tmp, removed with everything in it.
class TempDir
{
public:
    TempDir()
    {
        // Must be a writable array, not a pointer to a literal, because mkdtemp replaces the six X
        // characters in place.
        char pattern[] = "/tmp/vexo-parser-XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~TempDir()
    {
        // rmdir removes only an empty directory, so the files have to go first.
        for (const util::String& name :
             util::FileSystem::GetInstance()->GetFiles(m_path + "/", "*"))
            std::remove((m_path + "/" + name).c_str());
        rmdir(m_path.c_str());
    }
    util::String File(const util::String& name) const { return m_path + "/" + name; }

private:
    util::String m_path;
};

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, just as an empty file does.
util::String ReadAll(const util::String& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class ParserServiceTest : public testsupport::ServiceFixture
{
};

TEST_F(ParserServiceTest, ScopesKeysAndBuiltInsAreInPlace)
{
    EXPECT_EQ("[ROOT]", m_root->GetReflectedName());
    EXPECT_EQ("ROOT_SCOPE", m_parser.GetParseScope()->GetReflectedName());
    // Having no owner, the parse scope is not a child of the root, which is why the operators are
    // counted in both scopes below.
    EXPECT_FALSE(m_parser.GetParseScope()->GetOwnerPtr());
    const script::VariablePtr keys = m_root->FindVariable("Keys");
    ASSERT_TRUE(keys);
    EXPECT_TRUE(dynamic_cast<const script::KeyBinder*>(keys->GetValue().Get()));
    EXPECT_TRUE(m_root->FindVariable("if_then_else")->IsConstant());
    EXPECT_FALSE(m_root->FindVariable("math")->IsConstant());
    // Built-ins and an empty binder have no code form.
    EXPECT_EQ("", m_parser.RootScopeToCode());
    EXPECT_EQ(19u, m_parser.GetParseScope()->GetInfixList().size());
    EXPECT_EQ(19u, m_root->GetInfixList().size());
}

// Chords come from the input layer, which this program does not start.
TEST_F(ParserServiceTest, KeysNeedTheInputService)
{
    const char* const error =
        "error: Key combinations need the input service, which is not running";
    EXPECT_EQ(error, Eval("Keys.bind(\"a\", {1})"));
    EXPECT_EQ(error, Eval("Keys.unbind(\"a\")"));
    // The type of the argument is checked before the input service is, so a number gives this
    // error and not the one above.
    EXPECT_EQ("error: Not a string", Eval("Keys.unbind(1)"));
    EXPECT_EQ("", m_parser.RootScopeToCode());
}

TEST_F(ParserServiceTest, ExecuteToStringShowsResultsAndHidesNonValues)
{
    // Failures come out as empty text, whether in evaluation (1 / 0) or in tokenizing (the open
    // quote), so a caller cannot tell them from empty source by the result alone. A function is a
    // value without a written result and shows as a fixed phrase.
    const struct
    {
        const char* source;
        const char* text;
    } cases[] = {
        {"", ""},
        {"1 + 2", "3"},
        {"\"a\" + 1", "a1"},
        {"1 / 0", ""},
        {"x1 = 2; x1 * 3", "6"},
        {"[1, 2.5]", "[1, 2.5]"},
        {"\"abc", ""},
        {"math.add", "intrinsic function"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, m_parser.ExecuteToString(c.source)) << c.source;
}

TEST_F(ParserServiceTest, EveryFailureSendsOneLineToTheErrorOutput)
{
    util::StringList lines;
    // The handler holds a reference to the local list, so it has to be replaced before this
    // function returns.
    m_parser.SetErrorOutput([&](const util::String& text) { lines.push_back(text); });
    // Text that does not parse gives an error value, never null.
    EXPECT_TRUE(dynamic_cast<const script::ErrorObject*>(m_parser.ExecuteCode("s = \"abc").Get()));
    EXPECT_TRUE(
        dynamic_cast<const script::ErrorObject*>(m_parser.ExecuteCode("y1 = 1; y2 = = 2").Get()));
    // The whole text is parsed before its first statement runs, so the error in the second
    // statement also keeps y1 = 1 from taking effect.
    EXPECT_FALSE(m_root->FindVariable("y1"));
    const script::CodeBlockPtr code = m_parser.Parse("1 / 0");
    // Division by zero parses without complaint and fails only when the statement is evaluated, so
    // this covers a different path from the two texts above.
    const ObjectPtr error = m_parser.Execute(code->GetStatements()[0]);
    EXPECT_EQ("error", error->ToString());
    // An int is not derived from std::exception, so this reaches the handler for unknown
    // exceptions.
    script::ClassObject::AddCmd(*m_root, "throwsInt", []() -> ObjectPtr { throw 42; });
    EXPECT_EQ("error",
              m_parser.Execute(m_parser.Parse("throwsInt")->GetStatements()[0])->ToString());
    m_parser.SetErrorOutput([](const util::String& text)
                            { logging::Log(logging::LOG_WARNING, text); });

    // One line for each of the four failures, in the order they were provoked: tokenizer, grammar,
    // evaluation, foreign exception.
    ASSERT_EQ(4u, lines.size());
    EXPECT_TRUE(util::StartsWith(lines[0], "Tokenizer error: Line 1: ")) << lines[0];
    EXPECT_TRUE(util::StartsWith(lines[1], "Parse error: line 1 '='")) << lines[1];
    EXPECT_EQ("Tree evaluation error: Division by zero", lines[2]);
    EXPECT_EQ("Parser threw unknown excpetion.", lines[3]);
    // The redirected output took only the four lines, so this entry reached the log by a separate
    // route.
    EXPECT_TRUE(testsupport::HasLogStartingWith(m_log, "Caught an unknown exception: "));
}

// The messages come as the tokenizer and the grammar give them; a caller that names its text
// has the source and the line put in front, the line only where the message lacks it.
TEST_F(ParserServiceTest, ACallerThatNamesItsTextHasTheSourceAndLineInFront)
{
    const struct
    {
        const char* text;
        const char* source;
        const char* bare;
        const char* named;
    } rows[] = {
        {"a = 1;\nb = (1 +\n2", "setup.cfg", "Parse error: Missing ) at the end of expression.",
         "Parse error: setup.cfg: line 3: Missing ) at the end of expression."},
        {"a = 1;\n/* open", "setup.cfg", "Tokenizer error: Unmatched /*",
         "Tokenizer error: setup.cfg: line 2: Unmatched /*"},
        {"a = 1;\ns = \"open", "setup.cfg", "Tokenizer error: Line 2: Unmatched quote (\")",
         "Tokenizer error: setup.cfg: Line 2: Unmatched quote (\")"},
        {"a = 1;\n\nb = = 2", "setup.cfg", "Parse error: line 3 '=': Bad placement of = (info: 2)",
         "Parse error: setup.cfg: line 3 '=': Bad placement of = (info: 2)"},
        {"x.", "", "Parse error: General parse error", "Parse error: line 1: General parse error"},
    };
    util::StringList lines;
    m_parser.SetErrorOutput([&](const util::String& text) { lines.push_back(text); });
    for (const auto& row : rows)
    {
        lines.clear();
        // The same text goes through three calls: without a source for the bare message, then with
        // one through Parse and through ExecuteToString, which must agree on the named message.
        EXPECT_FALSE(m_parser.Parse(row.text, m_root));
        EXPECT_FALSE(m_parser.Parse(row.text, m_root, row.source));
        EXPECT_EQ("", m_parser.ExecuteToString(row.text, m_root, row.source));
        EXPECT_EQ((util::StringList{row.bare, row.named, row.named}), lines) << row.text;
    }
    m_parser.SetErrorOutput([](const util::String& text)
                            { logging::Log(logging::LOG_WARNING, text); });
    // Four of the rows begin with the valid statement a = 1, so its absence shows that no part of
    // a failed text was run.
    EXPECT_FALSE(m_root->FindVariable("a"));
}

TEST_F(ParserServiceTest, DefaultErrorOutputIsALogWarning)
{
    m_parser.ExecuteCode("z = \"open");
    bool found = false;
    // Level and text must match in the same entry; a warning and a tokenizer message in separate
    // entries would not count.
    for (const testsupport::LogCapture::Entry& entry : m_log.Entries())
        found |= entry.level == logging::LOG_WARNING &&
                 util::StartsWith(entry.text, "Tokenizer error: ");
    EXPECT_TRUE(found);
}

TEST_F(ParserServiceTest, FailingStatementDoesNotStopTheOnesAfterIt)
{
    // Unlike a syntax error, which stops the whole text, a failed evaluation costs only its own
    // statement: a1 and a3 are set, and the result is that of the last statement, 3.
    const ObjectPtr result = m_parser.ExecuteCode("a1 = 1; a2 = 1 / 0; a3 = 3");
    ASSERT_TRUE(result);
    EXPECT_EQ("3", result->ToString());
    EXPECT_EQ("1", m_root->FindValue("a1")->ToString());
    EXPECT_EQ("3", m_root->FindValue("a3")->ToString());
    EXPECT_TRUE(testsupport::HasLogStartingWith(m_log, "Failed to evaluate: "));
}

TEST_F(ParserServiceTest, UpdateRunsAfterEverySuccessfulExecuteOnly)
{
    PokeCounter counter;
    // A null expression gives a null result and does not count as a successful run, so the counter
    // stays at 0.
    EXPECT_FALSE(m_parser.Execute(script::ExpressionPtr()));
    EXPECT_EQ(0, counter.m_pokes);
    m_parser.ExecuteCode("1 + 1");
    EXPECT_EQ(1, counter.m_pokes);
    // Going through Execute with a parsed statement makes the evaluation itself fail, so the count
    // stays at 1. The direct call to Update then brings it to 2.
    m_parser.Execute(m_parser.Parse("1 / 0")->GetStatements()[0]);
    EXPECT_EQ(1, counter.m_pokes);
    m_parser.Update();
    EXPECT_EQ(2, counter.m_pokes);
}

TEST_F(ParserServiceTest, MissingConfigFileIsReportedAndUpdateRunsTwice)
{
    PokeCounter counter;
    const TempDir dir;
    const util::String path = dir.File("missing.cfg");
    m_parser.LoadConfig(path);
    // The two updates belong to the load as a whole and happen even though there was no file to
    // run.
    EXPECT_EQ(2, counter.m_pokes);
    bool parsing = false, failed = false;
    for (const testsupport::LogCapture::Entry& entry : m_log.Entries())
    {
        parsing |= entry.level == logging::LOG_STATUS && entry.text == "Parsing " + path + "...";
        failed |= entry.level == logging::LOG_ERROR &&
                  util::StartsWith(entry.text, "Failed loading config file: ");
    }
    EXPECT_TRUE(parsing);
    EXPECT_TRUE(failed);
}

// A file that does not parse runs not at all: it is kept beside itself, byte for byte, before
// anything may write it afresh, and the error names the file, the line and the reason. The
// copy is that of the latest failure; a file that loads leaves it alone.
TEST_F(ParserServiceTest, AConfigurationThatDoesNotParseIsKeptAndRunsNotAtAll)
{
    using namespace std::string_literals;
    const struct
    {
        const char* name;
        util::String text;
        const char* reason;
    } rows[] = {
        {"an integer out of range on line 3",
         "cfgKeepMe = 42;\ncfgFPS = 30;\ncfgX = 99999999999;\n",
         "line 3 '99999999999': Bad integer: \"99999999999\""},
        {"a string left open on line 2", "cfgKeepMe = 42;\ncfgS = \"open;\n",
         "Line 2: Newline in string literal"},
        {"a comment left open on line 2", "cfgKeepMe = 42;\n/* note\ncfgFPS = 30;\n",
         "line 2: Unmatched /*"},
        {"a bracket left open at the end on line 4", "cfgKeepMe = 42;\n\ncfgFPS = (1 +\n2\n",
         "line 4: Missing ) at the end of expression."},
        {"a stray token on line 2 before a NUL byte", "cfgKeepMe = 42;\n)\0 x\ncfgFPS = 1;"s,
         "line 2: Unexpected token: )"},
    };
    const testsupport::ScratchDir dir;
    const util::String path = dir / "config.cfg";
    for (const auto& row : rows)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before LoadConfig opens it.
        std::ofstream(path, std::ios::binary) << row.text;
        m_log.Clear();
        m_parser.LoadConfig(path);
        // The path is the same for all rows, so from the second row on this also shows that an
        // older copy is replaced.
        EXPECT_EQ(row.text, testsupport::ReadDiskFile(path + ".broken")) << row.name;
        // Comparing the whole list of error texts demands exactly one error per load, which is why
        // the log is cleared for each row.
        EXPECT_EQ(util::StringList{"Failed loading config file: " + path + ": " + row.reason +
                                   "; kept as " + path + ".broken"},
                  m_log.Texts({logging::LOG_ERROR}))
            << row.name;
        EXPECT_FALSE(m_root->HasVariable("cfgKeepMe")) << row.name;
        EXPECT_FALSE(m_root->HasVariable("cfgFPS")) << row.name;
    }

    // The copy left by the loop is that of the last row; the good load below must not replace or
    // remove it.
    const util::String last = rows[std::size(rows) - 1].text;
    std::ofstream(path, std::ios::binary) << "cfgKeepMe = 42;\ncfgFPS = 30;\n";
    m_log.Clear();
    m_parser.LoadConfig(path);
    EXPECT_TRUE(m_log.Texts({logging::LOG_ERROR}).empty());
    EXPECT_EQ("42", m_root->FindValue("cfgKeepMe")->ToString());
    EXPECT_EQ("30", m_root->FindValue("cfgFPS")->ToString());
    EXPECT_EQ(last, testsupport::ReadDiskFile(path + ".broken"));
}

// A file of some 400 000 tokens, too many for the small blocks of tokens and tree nodes:
// every value arrives, and an error on its last line still names that line.
TEST_F(ParserServiceTest, ALargeConfigurationLoadsWholeAndNamesTheLineOfItsError)
{
    // Each number comes with its comma, which makes two tokens per element and 400 000 in all.
    const int count = 200000;
    util::String text = "cfgBulk := [";
    for (int i = 0; i < count; ++i)
        text += std::to_string(i * 7 % 1000) + (i % 10 == 9 ? ",\n" : ", ");
    // The -1 follows the generated numbers and so has index 200000, one past the last of them.
    // There is no newline at the end, so text appended later falls on the cfgAfter line.
    text += "-1];\ncfgAfter = cfgBulk(0) + cfgBulk(123456) + cfgBulk(199999) + cfgBulk(200000)";
    const util::String lastLine = std::to_string(count / 10 + 2);
    const testsupport::ScratchDir dir;
    const util::String path = dir / "config.cfg";
    std::ofstream(path, std::ios::binary) << text;
    m_parser.LoadConfig(path);
    EXPECT_TRUE(m_log.Texts({logging::LOG_ERROR}).empty());
    // The picked elements are 0, 192 (864192 % 1000), 993 (1399993 % 1000) and -1, so the sum is
    // 1184. They sit at the start, the middle and the end of the list, where lost or shifted
    // elements would show.
    EXPECT_EQ(std::to_string(0 + 123456 * 7 % 1000 + 199999 * 7 % 1000 - 1),
              m_parser.ExecuteToString("cfgAfter"));

    std::ofstream(path, std::ios::binary) << text << ")";
    m_log.Clear();
    m_parser.LoadConfig(path);
    EXPECT_EQ(util::StringList{"Failed loading config file: " + path + ": line " + lastLine +
                               ": Unexpected token: ); kept as " + path + ".broken"},
              m_log.Texts({logging::LOG_ERROR}));
}

// Where no copy can be kept, the file that did not load is never written over.
TEST_F(ParserServiceTest, ABrokenConfigurationThatCannotBeKeptIsNotWrittenOver)
{
    const testsupport::ScratchDir dir;
    const util::String path = dir / "config.cfg";
    // A directory in the place of the copy makes it impossible to write a file there.
    ASSERT_EQ(0, ::mkdir((path + ".broken").c_str(), 0700));
    std::ofstream(path, std::ios::binary) << "cfgKeepMe = 42;\ncfgX = 99999999999;\n";
    m_parser.LoadConfig(path);
    // Gives the save something to write. With an empty scope the file would be left alone anyway
    // and the test would prove nothing.
    m_parser.ExecuteCode("cfgValue = 1");
    m_log.Clear();
    m_parser.SaveConfig(path);
    EXPECT_EQ("cfgKeepMe = 42;\ncfgX = 99999999999;\n", testsupport::ReadDiskFile(path));
    EXPECT_EQ(util::StringList{"Not writing config file " + path +
                               ": it did not load and no copy of it is kept"},
              m_log.Texts({logging::LOG_ERROR}));
    // The refusal holds for the path that failed to load, not for saving as such, so another path
    // is written as usual.
    m_parser.SaveConfig(dir / "other.cfg");
    EXPECT_TRUE(testsupport::ReadDiskFile(dir / "other.cfg").find("cfgValue = 1") !=
                util::String::npos);
}

// Compares the round trip twice: as text, where the code after loading must equal the code before
// saving, and as values, where floats must match exactly and not just nearly.
TEST_F(ParserServiceTest, SavedConfigurationLoadsBackToTheSameValues)
{
    const script::ReflectedPtr outer(new script::Reflected("Outer", nullptr));
    const script::ReflectedPtr inner(new script::Reflected("Inner", nullptr));
    outer->AddReflectedChild(inner);
    m_root->AddReflectedChild(outer);
    outer->AddVariable("tenth", ObjectPtr(new script::Value<float>(0.1f)));
    outer->AddVariable("tiny", ObjectPtr(new script::Value<float>(1.17549435e-38f)));
    // Written as a difference because 2147483648 does not fit an int, so the lowest int has no
    // direct literal.
    inner->AddVariable("lowest", ObjectPtr(new script::Value<int>(-2147483647 - 1)));
    inner->AddVariable("text", ObjectPtr(new script::Value<std::string>("q\"b\\t\tn\n;x")));
    // With a float operand division by zero gives an infinity, while 1 / 0 on integers is an
    // evaluation error; the saved form of -inf has to load back too.
    m_parser.ExecuteCode("cfgList = [1, -2.5, \"s\", [true, null]]; cfgInf = -1.0 / 0; "
                         "cfgThird = 1.0 / 3");

    const TempDir dir;
    const util::String path = dir.File("config.cfg");
    m_parser.SaveConfig(path);
    const util::String written = ReadAll(path);
    const util::String code = m_parser.RootScopeToCode();
    EXPECT_EQ("// Generated by " VEXO_FULL_NAME "\n\n" + code, written);
    // The file ends with the code itself, with no newline after it.
    EXPECT_NE('\n', written.back());

    // Changes each saved member so that the load has to restore it; the check below confirms that
    // the scope now differs.
    m_parser.ExecuteCode("Outer -> {tenth = 0; tiny = 0; Inner -> {lowest = 0; text = \"\"}}; "
                         "cfgList = 0; cfgInf = 0; cfgThird = 0");
    EXPECT_NE(code, m_parser.RootScopeToCode());
    m_parser.LoadConfig(path);
    EXPECT_EQ(code, m_parser.RootScopeToCode());
    // Exact equality holds only if the text was written with enough digits to name the same float
    // again.
    EXPECT_EQ(0.1f,
              static_cast<const script::Value<float>&>(*outer->FindValue("tenth")).GetValue());
    EXPECT_EQ(1.17549435e-38f,
              static_cast<const script::Value<float>&>(*outer->FindValue("tiny")).GetValue());
    EXPECT_EQ(-2147483647 - 1,
              static_cast<const script::Value<int>&>(*inner->FindValue("lowest")).GetValue());
    EXPECT_EQ("q\"b\\t\tn\n;x", inner->FindValue("text")->ToString());
    EXPECT_EQ("[1, -2.5, s, [true, null]]", m_root->FindValue("cfgList")->ToString());
    EXPECT_EQ("-inf", m_root->FindValue("cfgInf")->ToString());
    EXPECT_EQ(1.0f / 3,
              static_cast<const script::Value<float>&>(*m_root->FindValue("cfgThird")).GetValue());
    EXPECT_FALSE(testsupport::HasLogStartingWith(m_log, "Failed to evaluate: "));
}

TEST_F(ParserServiceTest, TypedAttributesLoadBackFromTheSavedConfiguration)
{
    const script::ReflectedPtr sim(new script::Reflected("CfgSim", nullptr));
    m_root->AddReflectedChild(sim);
    // Each attribute is bound to a script variable of the object, so assigning here changes what
    // is saved, and loading changes what Get returns.
    auto step = script::Attrib<float>::Create(sim.Get(), "timeDelta", 0.01f);
    auto lowest = script::Attrib<int>::Create(sim.Get(), "lowest", 0);
    auto on = script::Attrib<bool>::Create(sim.Get(), "enabled", false);
    auto title = script::Attrib<util::String>::Create(sim.Get(), "title", "");
    auto size = script::Attrib<math::Vec2i>::Create(sim.Get(), "meshSize", math::Vec2i(128, 128));
    auto tint = script::Attrib<math::Vec4>::Create(sim.Get(), "tint", math::Vec4(0, 0, 0, 0));
    step = 1.0f / 60;
    lowest = -2147483647 - 1;
    on = true;
    title = "say \"hi\"\\\n";
    size = math::Vec2i(64, -3);
    tint = math::Vec4(0.1f, 1e-30f, -0.0f, 1);

    const TempDir dir;
    const util::String path = dir.File("config.cfg");
    m_parser.SaveConfig(path);
    // Resets the attributes to values other than the saved ones, so that the checks after the load
    // cannot pass on leftovers.
    step = 0;
    lowest = 0;
    on = false;
    title = "";
    size = math::Vec2i(0, 0);
    tint = math::Vec4(0, 0, 0, 0);
    m_parser.LoadConfig(path);

    EXPECT_EQ(1.0f / 60, step.Get());
    EXPECT_EQ(-2147483647 - 1, lowest.Get());
    EXPECT_TRUE(on.Get());
    EXPECT_EQ("say \"hi\"\\\n", title.Get());
    EXPECT_EQ(64, size.Get().x);
    EXPECT_EQ(-3, size.Get().y);
    EXPECT_EQ(0.1f, tint.Get().x);
    EXPECT_EQ(1e-30f, tint.Get().y);
    EXPECT_EQ(1.0f, tint.Get().w);
    EXPECT_FALSE(testsupport::HasLogStartingWith(m_log, "Failed to evaluate: "));
}

// Members that hold the object they belong to (math.me = math) would write without end.
TEST_F(ParserServiceTest, ASelfReferenceIsLeftOutOnceAndTheRestLoadsBack)
{
    const script::ReflectedPtr sim(new script::Reflected("CfgLoop", nullptr));
    m_root->AddReflectedChild(sim);
    auto steps = script::Attrib<int>::Create(sim.Get(), "steps", 0);
    steps = 7;
    // Makes two loops, one on an object of this test and one on the built-in math, beside a plain
    // value that must survive the save.
    m_parser.ExecuteCode("CfgLoop.me = CfgLoop; math.acc_me = math; cfgKept = [1, \"two\"]");

    const TempDir dir;
    const util::String path = dir.File("config.cfg");
    m_parser.SaveConfig(path);
    const util::String written = ReadAll(path);
    size_t warnings = 0;
    // Adds 1 for each matching entry; two in all means one warning per loop and no repeats.
    for (const util::String& text : m_log.Texts())
        warnings += text.find("refers back to an object being written") != util::String::npos;
    EXPECT_EQ(2u, warnings) << written;
    EXPECT_TRUE(
        m_log.Contains("Member CfgLoop.me refers back to an object being written; left out"));
    EXPECT_TRUE(
        m_log.Contains("Member math.acc_me refers back to an object being written; left out"));
    EXPECT_EQ(util::String::npos, written.find("acc_me")) << written;
    EXPECT_EQ(util::String::npos, written.find("me -> ")) << written;

    steps = 0;
    m_parser.ExecuteCode("cfgKept = 0");
    m_log.Clear();
    m_parser.LoadConfig(path);
    EXPECT_EQ(7, steps.Get());
    EXPECT_EQ("[1, two]", m_root->FindValue("cfgKept")->ToString());
    // Leaving a member out must not leave broken syntax behind, so the file has to parse and
    // evaluate without errors.
    EXPECT_TRUE(ErrorLines("Parse error: ").empty());
    EXPECT_FALSE(testsupport::HasLogStartingWith(m_log, "Failed to evaluate: "));

    // Each holds itself: the members go so that the objects can.
    sim->RemoveVariable("me");
    script::ClassObjectPtr(util::SharedPtrDynamicCast<script::ClassObject>(m_math))
        ->RemoveVariable("acc_me");
}

// A value with a written form of its own (the key binder's bindings) is asked for it.
TEST_F(ParserServiceTest, ObjectsAreWrittenInTheirOwnForm)
{
    // Supplies its own tree instead of its members. The call to bind is only parsed and written,
    // never run, so no such function has to exist.
    class Binder : public script::Reflected
    {
    public:
        Binder() : Reflected("CfgBinder", nullptr) {}
        script::ExpressionPtr ToExpression() const override
        {
            return script::Parser::GetInstance()->Parse("bind(1, 2)");
        }
        bool AppendStatements(util::String& code) const override
        {
            return AppendTreeStatements(code);
        }
    };
    m_root->AddReflectedChild(script::ReflectedPtr(new Binder()));
    EXPECT_EQ("CfgBinder -> {bind(1, 2)}", m_parser.RootScopeToCode());
}

using testsupport::TreeValue;
using testsupport::UnwritableNode;

// The configuration writer writes the members themselves, not their syntax tree: every kind of
// member gives the text and the reports its tree gives, nested or at the top.
TEST_F(ParserServiceTest, MembersAreWrittenAsTheirSyntaxTreeWritesThem)
{
    using script::Reflected;
    using script::ReflectedPtr;
    const auto value = [](auto v) { return ObjectPtr(new script::Value<decltype(v)>(v)); };
    const auto list = [](script::ObjectList elements)
    {
        const script::ListPtr made(new script::List());
        made->GetElements() = elements;
        return ObjectPtr(made);
    };
    const auto child = [](Reflected& owner, const util::String& name)
    {
        const ReflectedPtr made(new Reflected(name, nullptr));
        owner.AddReflectedChild(made);
        return made;
    };
    const auto unwritable = []
    { return ObjectPtr(new TreeValue(script::ExpressionPtr(new UnwritableNode()))); };
    // Used with both signs below, beside a NaN, since these floats have no ordinary decimal
    // digits.
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        // Each lambda has a type of its own, so std::function is what lets them share one table.
        std::function<void(Reflected&)> fill;
    } cases[] = {
        {"numbers, texts and flags",
         [&](Reflected& o)
         {
             // Gives names such as i-7, which are not plain identifiers. That does no harm here
             // because the text is compared and not loaded back.
             for (int i : {0, 7, -7, 2147483647, -2147483647 - 1})
                 o.AddVariable("i" + util::ToString(i), value(i));
             int n = 0;
             for (float f : {2.0f, 0.1f, 2.5f, 1e20f, 1e-7f, 1.0f / 3, 1.17549435e-38f, inf, -inf,
                             std::numeric_limits<float>::quiet_NaN()})
                 o.AddVariable("f" + util::ToString(n++), value(f));
             o.AddVariable("text", value(std::string("q\"b\\t\tn\n;x\r")));
             o.AddVariable("empty", value(std::string()));
             o.AddVariable("yes", value(true));
             o.AddVariable("no", value(false));
             o.AddVariable("nothing", ObjectPtr(new script::NullObject()));
         }},
        {"lists",
         [&](Reflected& o)
         {
             o.AddVariable("none", list({}));
             // The lists step from plain values through nesting to elements without an ordinary
             // literal: a void, a null pointer and an object.
             o.AddVariable("flat", list({value(1), value(-2.5f), value(std::string("s")),
                                         value(true), ObjectPtr(new script::NullObject())}));
             o.AddVariable("nested", list({value(1), list({value(2), list({})})}));
             o.AddVariable("withVoid", list({value(1), ObjectPtr(new script::Void()), value(2)}));
             o.AddVariable("withNull", list({value(1), ObjectPtr()}));
             o.AddVariable("withObject", list({value(1), ObjectPtr(new Reflected("L", nullptr))}));
         }},
        {"objects in objects",
         [&](Reflected& o)
         {
             const ReflectedPtr one = child(o, "One");
             one->AddVariable("a", value(1));
             const ReflectedPtr two = child(*one, "Two");
             two->AddVariable("b", value(2));
             two->AddVariable("c", value(std::string("two\nlines")));
             child(*two, "Three")->AddVariable("d", list({value(3)}));
             child(o, "Empty");
             script::ClassObject::AddCmd(*child(o, "OnlyACommand"), "run",
                                         [] { return ObjectPtr(); });
             // Stands after the child objects, so the text that follows a closed nested block is
             // compared as well.
             o.AddVariable("after", value(4));
         }},
        {"functions",
         [&](Reflected& o)
         {
             const auto function = [&](util::StringList names, const char* body) {
                 return ObjectPtr(
                     new script::Function(ReflectedPtr(), names, m_parser.Parse(body)));
             };
             o.AddVariable("f", function({"a", "b"}, "c = a; c + b"));
             o.AddVariable("g", function({}, "1"));
             o.AddVariable("h", function({}, "{x = 1; y = {2; 3}}"));
             // The same kind of value is placed inside a child and directly in the object, so its
             // reports are compared at both depths.
             child(o, "Holder")->AddVariable("bad", unwritable());
             o.AddVariable("alsoBad", unwritable());
         }},
        {"members that fail or refer back",
         [&](Reflected& o)
         {
             // Added with a value and emptied afterwards, so that the writer meets a member whose
             // value is a null pointer.
             const script::VariablePtr lost(new script::Variable("lost", value(1), false));
             o.AddVariable(lost);
             lost->SetValue(ObjectPtr());
             const ReflectedPtr inner = child(o, "Inner");
             inner->AddVariable("me", ObjectPtr(inner));
             inner->AddVariable("kept", value(5));
             // Finds the object being filled by its name in the root, so the loop has to attach
             // the writer before it calls fill.
             o.AddVariable("outer", ObjectPtr(m_root->FindValue("Writer")));
         }},
        {"names of symbols",
         [&](Reflected& o)
         {
             o.AddVariable("<>", value(1));
             o.AddVariable("symbols", ObjectPtr(new TreeValue(script::ExpressionPtr(
                                          new script::Identifier(nullptr, "<>")))));
             o.AddVariable("*", list({value(2)}));
         }},
    };
    for (const auto& c : cases)
    {
        const ReflectedPtr writer(new Reflected("Writer", nullptr));
        m_root->AddReflectedChild(writer);
        c.fill(*writer);
        // Compares from the root, where the writer is a nested object, and then from the writer
        // itself, where its members are at the top. An empty string means no difference.
        EXPECT_EQ("", testsupport::WritingDifference(*m_root)) << c.name;
        EXPECT_EQ("", testsupport::WritingDifference(*writer)) << c.name;
        // Members may hold the object or each other; a member leaves only with a value.
        for (const script::VariablePtr& var : writer->GetVariables())
            if (!var->GetValue())
                var->SetValue(value(0));
        // Empties the objects held by the writer, which breaks loops such as Inner.me. The member
        // called outer holds the writer itself, so there the writer's own members are removed.
        for (const script::VariablePtr& var : writer->GetVariables())
            if (const auto object =
                    util::SharedPtrDynamicCast<script::ClassObject>(var->GetValue()))
                for (const script::VariablePtr& member : object->GetVariables())
                    object->RemoveVariable(member->GetName());
        for (const script::VariablePtr& var : writer->GetVariables())
            writer->RemoveVariable(var->GetName());
        // Frees the name for the next case, whose lookup of "Writer" must find its own object.
        m_root->RemoveVariable("Writer");
    }
}

TEST_F(ParserServiceTest, NothingToWriteLeavesTheFileAndAFailedWriteIsAnError)
{
    const TempDir dir;
    const util::String path = dir.File("config.cfg");
    // The marker text shows whether the save touched the file: with nothing to write it must not
    // even be emptied.
    util::FileSystem::GetInstance()->WriteTextFile(path, "old");
    m_parser.SaveConfig(path);
    EXPECT_EQ("old", ReadAll(path));

    m_parser.ExecuteCode("cfgValue = 1");
    // The parent directory does not exist, so the file cannot be created there and the save has to
    // report an error.
    m_parser.SaveConfig(dir.File("no-such-dir/config.cfg"));
    bool reported = false;
    for (const testsupport::LogCapture::Entry& entry : m_log.Entries())
        reported |= entry.level == logging::LOG_ERROR &&
                    util::StartsWith(entry.text, "Failed writing config file ");
    EXPECT_TRUE(reported);
    EXPECT_EQ("old", ReadAll(path));
}

TEST_F(ParserServiceTest, OperatorsOfTheParseScopeStayThere)
{
    // Parsing alone declares the operator; nothing is executed. Each underscore is an operand
    // place and appears as an empty string in the pattern below.
    ASSERT_TRUE(m_parser.Parse("infix 3 left: _ zork _ => math.add"));
    const util::StringList pattern{"", "zork", ""};
    EXPECT_TRUE(m_parser.GetParseScope()->GetInfix(pattern));
    EXPECT_FALSE(m_root->GetInfix(pattern));
    // Without a scope argument the text is parsed in the parse scope, so the new operator applies.
    // ExecuteToString below works in the root, where it was not declared.
    const script::CodeBlockPtr parsed = m_parser.Parse("1 zork 2");
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(dynamic_cast<const script::InfixFunctionCall*>(parsed->GetStatements()[0].Get()));
    // In the root the words are no operator: 1 is called with zork.
    EXPECT_EQ("", m_parser.ExecuteToString("1 zork 2"));
}

TEST_F(ParserServiceTest, BuiltInOperatorsCannotBeRedeclared)
{
    m_parser.ExecuteCode("infix 3 left: _ + _ => math.subtract");
    EXPECT_TRUE(m_log.Contains("Multiple definitions of same infix function"));
    // Had the second definition taken over, this would give -1.
    EXPECT_EQ("3", m_parser.ExecuteToString("1 + 2"));
}

} // namespace
