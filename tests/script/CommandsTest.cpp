/*
 * Tests how C++ callables behave as script commands. Lambdas and member functions are attached to
 * a reflected object, reached by name from the root scope, and run either through program text or
 * by calling the command object directly. The two routes report failure differently: a direct call
 * lets the exception reach the test, while a program run through the fixture comes back as "error"
 * and leaves its message in the log. Counters and journals filled by the callbacks show whether a
 * refused call got as far as the C++ code.
 */
#include "script/Commands.h"
#include "ScriptTestHelpers.h"

#include <functional>

namespace
{

using script::ObjectList;
using script::ObjectPtr;
using testsupport::HasLogStartingWith;
using testsupport::ValueOf;

ObjectPtr Int(int value)
{
    return ObjectPtr(new script::Value<int>(value));
}

// A reflected class of the system that publishes its own member functions.
class Gadget : public script::Reflected
{
public:
    // The commands are added in the constructor body, where the dynamic type of the object is
    // already Gadget. Adding the same member functions to an object of another class fails an
    // assertion, as a test further down shows.
    Gadget() : Reflected("Gadget", nullptr)
    {
        AddMemberCmd("Reset", &Gadget::Reset);
        AddMemberCmd("count", &Gadget::GetCount);
        AddMemberCmd("position", &Gadget::GetPosition);
        AddMemberCmd("ratio", &Gadget::GetRatio);
        AddMemberCmd1("Describe", &Gadget::Describe);
        AddMemberVoidCmd1("Open", &Gadget::Open);
    }

    void Reset() { ++resets; }
    // 2^32 + 7 needs more than 32 bits. Script sees 7, the low 32 bits, so this value pins down
    // how a large size_t is narrowed on its way to script.
    size_t GetCount() { return 4294967296u + 7u; }
    math::Vec2 GetPosition() const { return math::Vec2(1.5f, -2); }
    // Script prints this as 0.33333334, the float nearest to 1/3: the result loses its double
    // precision on the way.
    double GetRatio() const { return 1.0 / 3.0; }
    ObjectPtr Describe(const util::String& what)
    {
        return ObjectPtr(new script::Value<std::string>("a " + what));
    }
    void Open(const util::String& name) { opened.push_back(name); }

    int resets = 0;
    util::StringList opened;
};

class CommandsTest : public testsupport::ScriptFixture
{
protected:
    CommandsTest() : m_object(new script::Reflected("obj", nullptr))
    {
        // The script name and m_object refer to the same object, so a command added through the
        // pointer can be run as obj.name straight away.
        m_root->AddVariable("obj", m_object);
    }

    script::ReflectedPtr m_object;
};

TEST_F(CommandsTest, EachCommandTakesExactlyItsNumberOfArguments)
{
    int calls = 0;
    // The position of a command in this table is also the number of arguments it must take, so the
    // loop uses one index for both. A new entry has to keep that order.
    const ObjectPtr commands[] = {
        ObjectPtr(new script::IntrinsicCmd(
            [&]
            {
                ++calls;
                return Int(0);
            })),
        ObjectPtr(new script::IntrinsicCmd1(
            [&](const ObjectPtr& a, const script::Settings&)
            {
                ++calls;
                return a;
            })),
        ObjectPtr(new script::IntrinsicCmd2(
            [&](const ObjectPtr&, const ObjectPtr& b, const script::Settings&)
            {
                ++calls;
                return b;
            })),
        ObjectPtr(new script::IntrinsicCmd3(
            [&](const ObjectPtr&, const ObjectPtr&, const ObjectPtr& c, const script::Settings&)
            {
                ++calls;
                return c;
            })),
    };
    const script::Settings settings;
    for (int n = 0; n < 4; ++n)
    {
        script::AbstractFunction& command = static_cast<script::AbstractFunction&>(*commands[n]);
        EXPECT_EQ(n, command.GetArgCount());
        EXPECT_EQ("intrinsic function", command.ToString()) << n;
        EXPECT_FALSE(command.ToExpression()) << n;
        ObjectList args;
        for (int i = 0; i < n; ++i)
            args.push_back(Int(i));
        // The arguments are 0 to n - 1 and each callback that takes any returns its last one: for
        // n = 3 they are 0, 1, 2 and the result is 2. The command without arguments returns 0.
        const ObjectPtr result = command.Call(args, settings);
        EXPECT_EQ(n == 0 ? 0 : n - 1, *ValueOf<int>(result)) << n;
        EXPECT_EQ(1, calls) << n;
        // Now one argument too many. The exception text quotes the failed condition with the
        // expected count, for example "args.size() == 2" when three are passed.
        args.push_back(Int(n));
        try
        {
            command.Call(args, settings);
            ADD_FAILURE() << n << " arguments accepted";
        }
        catch (const BadCoderException& e)
        {
            EXPECT_NE(util::String(e.what()).find("\"args.size() == " + util::ToString(n) + "\""),
                      util::String::npos)
                << e.what();
        }
        // Still one, because the number of arguments is checked before the callback runs.
        EXPECT_EQ(1, calls) << n;
        // The four callbacks share this counter, so it must start from zero for the next command.
        calls = 0;
    }
    EXPECT_TRUE(script::IsFunctionOfNoArguments(commands[0]));
}

TEST_F(CommandsTest, VoidCommandsGiveAFreshVoidPerCall)
{
    util::StringList journal;
    m_object->AddVoidCmd("Step", [&] { journal.push_back("step"); });
    m_object->AddVoidCmd1("print", [&](const ObjectPtr& a, const script::Settings&)
                          { journal.push_back(a->ToString()); });
    m_object->AddVoidCmd2("bind",
                          [&](const ObjectPtr& a, const ObjectPtr& b, const script::Settings&)
                          { journal.push_back(a->ToString() + b->ToString()); });
    m_object->AddStringCmd("SaveAs",
                           [&](const util::String& name) { journal.push_back("save " + name); });
    // Naming a command that takes no arguments is enough to run it, without parentheses. Both
    // results stay referenced until they are compared, so different addresses mean different
    // objects and not storage reused after the first was freed.
    const ObjectPtr first = Run("obj.Step");
    const ObjectPtr second = Run("obj.Step");
    EXPECT_TRUE(dynamic_cast<const script::Void*>(first.Get()));
    EXPECT_TRUE(dynamic_cast<const script::Void*>(second.Get()));
    EXPECT_NE(first, second);
    EXPECT_EQ("void", RunToString("obj.print(\"hi\")"));
    EXPECT_EQ("void", RunToString("obj.bind(\"a\", 1)"));
    EXPECT_EQ("void", RunToString("obj.SaveAs(\"bridge\")"));
    EXPECT_EQ((util::StringList{"step", "step", "hi", "a1", "save bridge"}), journal);

    testsupport::LogCapture capture;
    EXPECT_EQ("error", RunToString("obj.SaveAs(3)"));
    EXPECT_TRUE(HasLogStartingWith(capture, "Exception thrown: Not a string"));
    EXPECT_EQ("error", RunToString("obj.bind(\"a\")"));
    EXPECT_TRUE(HasLogStartingWith(
        capture, "Exception thrown: Code assertion failed: \"args.size() == 2\""));
    // Neither failed call reached its callback: the journal still holds the five entries from
    // before.
    EXPECT_EQ(5u, journal.size());
}

TEST_F(CommandsTest, ANameTakenInAnyCaseIsRefusedAndTheFirstCommandStays)
{
    m_object->AddCmd("pi", [] { return ObjectPtr(new script::Value<float>(3.1415927f)); });
    // Names collide whatever their letter case and however many arguments the new command takes.
    // These are plain C++ calls, so the exception arrives here instead of in the log.
    EXPECT_THROW(m_object->AddVoidCmd("PI", [] {}), BadDataException);
    EXPECT_THROW(
        m_object->AddCmd1("Pi", [](const ObjectPtr& a, const script::Settings&) { return a; }),
        BadDataException);
    EXPECT_EQ("3.1415927", RunToString("obj.pi"));
}

TEST_F(CommandsTest, CommandsAndPublishedValuesCannotBeAssignedFromScript)
{
    m_object->AddVoidCmd("Clear", [] {});
    m_object->SetMember("AVG_density", 1.5f);
    m_object->SetMember("hashInfo", util::String("none"));
    for (const char* name : {"Clear", "AVG_density", "hashInfo"})
    {
        testsupport::LogCapture capture;
        // The refused assignment does not throw out of Run, so the test looks for the refusal in
        // the log.
        Run(util::String("obj.") + name + " = 2");
        EXPECT_TRUE(
            HasLogStartingWith(capture, "Exception thrown: Cannot set constant variable: \"" +
                                            util::String(name) + "\""))
            << name;
    }
    EXPECT_EQ("1.5", RunToString("obj.AVG_density"));
    EXPECT_EQ("none", RunToString("obj.hashInfo"));
    // Being constant binds scripts only. From C++, SetMember replaces the value, finds the
    // existing member in any letter case and leaves it constant afterwards.
    m_object->SetMember("AVG_density", 2.5f);
    m_object->SetMember("HASHINFO", util::String("3 cells"));
    EXPECT_EQ("2.5", RunToString("obj.avg_density"));
    EXPECT_EQ("3 cells", RunToString("obj.hashInfo"));
    EXPECT_TRUE(m_object->FindVariable("hashInfo")->IsConstant());
}

TEST_F(CommandsTest, MemberCommandsConvertArgumentsAndResults)
{
    const util::SharedPtr<Gadget> gadget(new Gadget());
    m_root->AddVariable("gadget", gadget);
    const struct
    {
        const char* program;
        const char* result;
    } cases[] = {
        {"gadget.Reset", "void"},
        {"gadget.count", "7"},
        {"gadget.position", "[1.5, -2.0]"},
        {"gadget.ratio", "0.33333334"},
        {"gadget.Describe(\"box\")", "\"a box\""},
        {"gadget.Open(\"Welcome\")", "void"},
    };
    for (const auto& c : cases)
    {
        const ObjectPtr result = Run(c.program);
        // A result that has an expression is compared as code, which puts quotes round a string,
        // as for Describe. One without an expression is compared by its plain text.
        const script::ExpressionPtr code = result->ToExpression();
        EXPECT_EQ(c.result, code ? code->ToCode() : result->ToString()) << c.program;
    }
    EXPECT_EQ(1, gadget->resets);
    EXPECT_EQ(util::StringList{"Welcome"}, gadget->opened);

    testsupport::LogCapture capture;
    // The argument fails to convert before Open is entered, so the list keeps its single entry.
    EXPECT_EQ("error", RunToString("gadget.Open(1)"));
    EXPECT_TRUE(HasLogStartingWith(capture, "Exception thrown: Not a string"));
    EXPECT_EQ(util::StringList{"Welcome"}, gadget->opened);
    m_root->RemoveVariable("gadget");
}

TEST_F(CommandsTest, MemberCommandsOfAnotherClassFailTheCast)
{
    try
    {
        m_object->AddMemberCmd("Reset", &Gadget::Reset);
        ADD_FAILURE() << "published on an object of another class";
    }
    catch (const BadCoderException& e)
    {
        EXPECT_TRUE(util::StartsWith(e.what(), "Code assertion failed: \"ptr\"")) << e.what();
    }
    // A refused publication must not leave a member behind under that name.
    EXPECT_FALSE(m_object->HasVariable("Reset"));
}

TEST_F(CommandsTest, BoolFunctionsTakeOnlyBools)
{
    const std::function<bool(bool)> negate = [](bool b) { return !b; };
    EXPECT_EQ(false, *ValueOf<bool>(script::CallBoolFunction(
                         negate, ObjectPtr(new script::Value<bool>(true)))));
    // A number is not read as a truth value: 1 is refused, not taken as true.
    EXPECT_THROW(script::CallBoolFunction(negate, Int(1)), script::ScriptException);
}

} // namespace
