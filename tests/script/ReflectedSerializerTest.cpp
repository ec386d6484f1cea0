/*
 * Checks how an object's attributes travel through a ReflectedSerializer: Serialize fills the
 * table, Deserialize applies one, and the table can be turned into a code block or a function
 * call. The fixture builds an object with two defaulted attributes, a plain variable and a
 * command, which are treated differently in both directions. A second group compares two ways of
 * writing a call, directly with AppendCallCode and through the tree from ToFunctionCall, which
 * must agree in text and in logged problems. The last test counts live objects to see that a
 * record with a nested block is released.
 */
#include "script/ReflectedSerializer.h"
#include "ScriptTestHelpers.h"
#include "script/Attributes.h"
#include "script/ValueConversions.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace
{

using script::ObjectPtr;
using script::ReflectedSerializer;

// An integer attribute with a default, standing in for the typed attributes.
class DefaultedAttrib : public script::AbstractAttrib
{
public:
    // The native copy is set here as well, because a base class constructor cannot reach this
    // class's override of CalcValueFromObject.
    DefaultedAttrib(const util::String& name, int defaultValue)
        : AbstractAttrib(name, script::ToObject(defaultValue), false), m_default(defaultValue),
          m_native(defaultValue)
    {
    }
    bool HasDefaultValue() const override { return true; }
    // Goes through SetValue so that the stored object and m_native change together; writing
    // m_native alone would leave GetValue with the old object.
    void ResetToDefault() override { SetValue(script::ToObject(m_default)); }
    // Judged by the native copy, so it is right only once CalcValueFromObject has followed the
    // last change of the object.
    bool IsDefault() const override { return m_native == m_default; }
    void CalcValueFromObject() override { m_native = script::ObjectToValue<int>(GetValue()); }

    const int m_default;
    int m_native;
};

class ReflectedSerializerTest : public ::testing::Test
{
protected:
    // The raw pointers are taken while the attributes are handed to their VariablePtr. The
    // object's variables own them, so size and color are valid for as long as those variables stay
    // in the object.
    ReflectedSerializerTest() : object(new script::Reflected("group", nullptr))
    {
        object->AddVariable(script::VariablePtr(size = new DefaultedAttrib("size", 3)));
        object->AddVariable(script::VariablePtr(color = new DefaultedAttrib("color", 7)));
        object->AddVariable("plain", script::ToObject(util::String("p")));
        script::ClassObject::AddCmd(*object, "command", [] { return ObjectPtr(); });
    }

    script::ReflectedPtr object;
    DefaultedAttrib* size;
    DefaultedAttrib* color;
};

// Size keeps its default of 3 and is left out, while color was changed to 1 and is written. On
// reading, an attribute missing from the table goes back to its default if it has one; plain has
// none and keeps "p". Names match without regard to case.
TEST_F(ReflectedSerializerTest, DefaultsAreSkippedOnWritingAndResetOnReading)
{
    color->SetValue(script::ToObject(1));
    ReflectedSerializer written;
    object->Serialize(written);
    EXPECT_FALSE(written.Has("size"));
    EXPECT_TRUE(written.Has("COLOR"));
    EXPECT_TRUE(written.Has("command"));
    EXPECT_TRUE(written.Has("plain"));
    // The command is in the table but not in the code made from it, so Has and the printed text
    // answer different questions.
    const util::String code = written.ToCodeBlock()->ToCode();
    EXPECT_EQ(code.find("command"), util::String::npos);
    EXPECT_NE(code.find("color = 1"), util::String::npos);
    EXPECT_NE(code.find("plain = \"p\""), util::String::npos);

    // Moved away from 3 first, since otherwise a reset that did nothing would go unnoticed.
    size->SetValue(script::ToObject(9));
    ReflectedSerializer read;
    read.SetObject("Color", script::ToObject(5));
    // An entry for a command must not replace the command, and an entry the object has no variable
    // for must not create one.
    read.SetObject("command", script::ToObject(0));
    read.SetObject("unknown", script::ToObject(0));
    object->Deserialize(read);
    EXPECT_EQ(3, size->m_native);
    EXPECT_EQ(5, color->m_native);
    EXPECT_EQ("p", object->FindValue("plain")->ToString());
    EXPECT_EQ("intrinsic function", object->FindValue("command")->ToString());
    EXPECT_FALSE(object->HasVariable("unknown"));
}

TEST_F(ReflectedSerializerTest, NamesKeepTheirFirstSpellingAndMissingOnesThrow)
{
    ReflectedSerializer serializer;
    serializer.Set("Color", util::String("red"));
    // Replaces the value but not the spelling: the entry stays "Color" and now holds "blue".
    serializer.Set("color", util::String("blue"));
    EXPECT_EQ("{Color = \"blue\"}", serializer.ToCodeBlock()->ToCode());
    EXPECT_EQ("blue", serializer.Get<util::String>("COLOR"));
    serializer.Set("pos", math::Vec2(1, 2));
    EXPECT_EQ(math::Vec2(1, 2), serializer.Get<math::Vec2>("Pos"));
    testsupport::LogCapture capture;
    try
    {
        serializer.GetObject("x");
        // Reached only if nothing was thrown; without it a lookup that quietly succeeds would pass
        // the test.
        ADD_FAILURE() << "missing name found";
    }
    catch (const BadDataException& e)
    {
        EXPECT_STREQ("Failed to find attribute \"x\"", e.what());
    }
}

TEST_F(ReflectedSerializerTest, CodeFormsListValuesBeforeExpressions)
{
    ReflectedSerializer empty;
    EXPECT_EQ("{}", empty.ToCodeBlock()->ToCode());
    EXPECT_EQ("Scene.addWater {}", empty.ToFunctionCall("Scene.addWater")->ToCode());

    ReflectedSerializer serializer;
    // Set first but expected last: expressions follow the values whatever the order of the calls.
    serializer.SetExpression("contents", script::ExpressionPtr(new script::FunctionDeclaration(
                                             {}, script::CodeBlockPtr(new script::CodeBlock()))));
    serializer.Set("name", util::String("x"));
    serializer.Set("members", std::vector<util::StringList>{{"a"}, {"b", "c"}});
    // The order among the values is taken from the table itself, so the test fixes only that they
    // precede the expression, are separated by ";\n" and have no separator after the last entry.
    util::StringList values;
    for (const ReflectedSerializer::ValueMap::Entry& entry : serializer.GetValues())
        values.push_back(entry.first + " = " + entry.second->ToExpression()->ToCode());
    const util::String expected = "Scene.addGroup {\n" +
                                  script::Indent(util::Join(values, ";\n") + ";\ncontents = {}") +
                                  "\n}";
    EXPECT_EQ(expected, serializer.ToFunctionCall("Scene.addGroup")->ToCode());
}

TEST_F(ReflectedSerializerTest, HandlerIsWrittenOnlyWhenNotDefault)
{
    const script::FunctionAttribPtr handler(
        new script::FunctionAttrib("onCollide", script::EmptyFunctionOfE()));
    object->AddVariable(handler);
    ReflectedSerializer first;
    object->Serialize(first);
    EXPECT_FALSE(first.Has("onCollide"));
    // Built with the object as its closure, which makes a cycle once the handler holds it: object,
    // handler, function, object.
    const ObjectPtr function(
        new script::Function(object, {"e"}, script::CodeBlockPtr(new script::CodeBlock())));
    handler->SetValue(function);
    ReflectedSerializer second;
    object->Serialize(second);
    EXPECT_TRUE(second.Has("onCollide"));
    // Breaks that cycle; otherwise the object would outlive the test.
    handler->SetValue(ObjectPtr(new script::NullObject()));
}

using testsupport::TreeValue;
using testsupport::UnwritableNode;

// "" when the call written from the table gives the text and the warnings that printing its
// tree gives; otherwise both sides. A tree is made whole before it prints, so its warnings
// come in another order.
util::String CallWritingDifference(const ReflectedSerializer& table)
{
    // Sorting drops the order but keeps repeats, so a warning given twice on one side and once on
    // the other still counts as a difference.
    const auto failures = [](const testsupport::LogCapture& log)
    {
        util::StringList texts = log.Texts({logging::LOG_WARNING, logging::LOG_ERROR});
        std::sort(texts.begin(), texts.end());
        return util::Join(texts, "\n");
    };
    util::String direct;
    util::String directLog;
    {
        // The capture lives in a block of its own, so the messages of this way of writing cannot
        // mix with those of the other, and they are read before it ends.
        const testsupport::LogCapture log;
        table.AppendCallCode(direct, "Scene.addBox");
        directLog = failures(log);
    }
    util::String tree;
    util::String treeLog;
    {
        const testsupport::LogCapture log;
        tree = table.ToFunctionCall("Scene.addBox")->ToCode();
        treeLog = failures(log);
    }
    if (direct == tree && directLog == treeLog)
        return util::String();
    return "written:\n" + direct + "\n" + directLog + "\nprinted:\n" + tree + "\n" + treeLog;
}

TEST(ReflectedSerializerWriting, TablesAreWrittenAsTheirTreesPrintThem)
{
    // The argument's type picks the Value type: 1 gives an int and 2.5f a float. Texts are passed
    // as std::string, because a bare literal would make a Value of const char*.
    const auto value = [](auto v) { return ObjectPtr(new script::Value<decltype(v)>(v)); };
    const auto list = [](script::ObjectList elements)
    {
        const script::ListPtr made(new script::List());
        made->GetElements() = elements;
        return ObjectPtr(made);
    };
    const auto point = [&](float x, float y) { return list({value(x), value(y)}); };
    // Has a null closure, so these functions serve for printing and hold no scope alive.
    const auto function = [](util::StringList names, const char* body)
    {
        return ObjectPtr(new script::Function(script::ReflectedPtr(), names,
                                              script::Parser::GetInstance()->Parse(body)));
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The cases state no expected text; the two ways of writing are checked against each other.
    // The lambdas refer to the local helpers above, which outlive the loop that calls them.
    const struct
    {
        const char* name;
        std::function<void(ReflectedSerializer&)> fill;
    } cases[] = {
        {"empty", [](ReflectedSerializer&) {}},
        {"one entry, on one line", [&](ReflectedSerializer& t) { t.SetObject("a", value(1)); }},
        {"integers",
         [&](ReflectedSerializer& t)
         {
             // The smallest int is written as a subtraction because the literal 2147483648 doesn't
             // fit a 32-bit int and would give the list a second element type.
             for (int i : {0, 7, -7, 2147483647, -2147483647 - 1})
                 t.SetObject("i" + util::ToString(i), value(i));
         }},
        {"reals",
         [&](ReflectedSerializer& t)
         {
             // Numbered names, f0 to f14, keep the entries apart whatever their values print as.
             // Among them are 16777217, which a float rounds to 16777216, a negative zero, the
             // smallest normal and denormal values, and the values that are not finite.
             int n = 0;
             for (float f :
                  {2.0f, 0.1f, -0.0f, 9.8f, 1e20f, -1e-7f, 1.0f / 3, 103.21731567382812f,
                   16777217.0f, 1.17549435e-38f, 1e-45f, std::numeric_limits<float>::max(), inf,
                   -inf, std::numeric_limits<float>::quiet_NaN()})
                 t.SetObject("f" + util::ToString(n++), value(f));
         }},
        {"texts, flags and null",
         [&](ReflectedSerializer& t)
         {
             // Puts a backslash followed by the letter t right before a real tab, so escaping has
             // to keep the two distinct.
             t.SetObject("text", value(std::string("q\"b\\t\tn\n;x\r")));
             t.SetObject("empty", value(std::string()));
             t.SetObject("yes", value(true));
             t.SetObject("no", value(false));
             t.SetObject("nothing", ObjectPtr(new script::NullObject()));
         }},
        {"lists",
         [&](ReflectedSerializer& t)
         {
             t.SetObject("none", list({}));
             t.SetObject("flat", list({value(1), value(-2.5f), value(std::string("s")), value(true),
                                       ObjectPtr(new script::NullObject())}));
             // Lists nested three deep, with an empty one at the end, exercise line breaks and
             // indentation at several levels.
             t.SetObject("surfaces", list({list({point(0, 0), point(1, 0.5f), point(-0.0f, 2)}),
                                           list({point(0.25f, 0.25f)}), list({})}));
             t.SetObject("withVoid", list({value(1), ObjectPtr(new script::Void()), value(2)}));
             t.SetObject("withNull", list({value(1), ObjectPtr()}));
             t.SetObject("withObject",
                         list({value(1), ObjectPtr(new script::Reflected("L", nullptr))}));
             t.SetObject("withFunction", list({point(1, 2), function({}, "1")}));
         }},
        {"code",
         [&](ReflectedSerializer& t)
         {
             t.SetObject("onCollide", function({"e"}, "c = e; c + 1"));
             t.SetObject("short", function({}, "1"));
             t.SetObject("nested", function({}, "{x = 1; y = {2; 3}}"));
             t.SetObject("void", ObjectPtr(new script::Void()));
             t.SetObject("unprintable",
                         ObjectPtr(new TreeValue(script::ExpressionPtr(new UnwritableNode()))));
             t.SetExpression("contents",
                             script::Parser::GetInstance()->Parse("{label = \"a\"; size = 2}"));
             t.SetExpression("broken", script::ExpressionPtr(new UnwritableNode()));
             // Added after the entries that may fail to print, to see that both ways still treat a
             // later entry alike.
             t.SetObject("after", value(4));
         }},
    };
    for (const auto& c : cases)
    {
        ReflectedSerializer table;
        c.fill(table);
        EXPECT_EQ("", CallWritingDifference(table)) << c.name;
    }
}

// A record read from a block keeps the block's nested functions, whose closure is the
// block's call scope that holds them in turn: the record lets the cycle go when it dies.
TEST(ReflectedSerializerRelease, ANestedBlockGoesWithTheRecord)
{
    script::Parser& parser = *script::Parser::GetInstance();
    const auto readRecord = [&parser]
    {
        const script::FunctionPtr block = util::SharedPtrDynamicCast<script::Function>(
            parser.ExecuteCode("{speed = 3; contents = {label = \"fast\"}}"));
        // Inside the lambda this returns from the lambda alone, so the test itself goes on after a
        // failure.
        ASSERT_TRUE(block);
        // The call creates the scope that holds speed and contents; there is nothing to serialize
        // before it.
        block->Call(script::ObjectList(), script::Settings());
        script::ReflectedSerializer record;
        script::SerializeTo::SerializeAttributes(record, *block->GetCallScope());
        // Comes after the attributes are read. It drops the block's hold on the scope, so that
        // what remains is the cycle between the scope and the nested function, which the record
        // has to undo.
        block->ForgetCallScope();
        EXPECT_TRUE(record.Has("contents"));
    };
    // The first read makes what the parser keeps for good (profiler nodes, literals).
    readRecord();
    const int32_t before = util::Pointee::GetCurrentCount();
    for (int i = 0; i < 3; ++i)
        readRecord();
    EXPECT_EQ(before, util::Pointee::GetCurrentCount());
}

} // namespace
