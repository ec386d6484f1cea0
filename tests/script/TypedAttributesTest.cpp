/*
 * Checks the typed attributes that tie a native value to a script variable of an object. A script
 * assignment is converted to the native type, a native Set makes a new script value, and callbacks
 * run when the native value changes. One template method takes ten types through the same sequence
 * of assigning, refusing, binding to a function and resetting. The later tests cover callback
 * order, NaN, defaults, function attributes, failing bindings and handles. Bound attributes are
 * evaluated again by AbstractAttrib::CalcAll, which the tests call themselves.
 */
#include "ScriptTestHelpers.h"
#include "script/Attributes.h"
#include "script/ReflectedSerializer.h"
#include "script/ValueConversions.h"
#include "util/Callback.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{

using script::ObjectPtr;
using testsupport::HasLogStartingWith;

struct Counter : util::Pointee
{
    void Count() { ++count; }
    int count = 0;
};

// The expression is used without a check, so the value must have a source form; an error or void
// object has none.
util::String Text(const ObjectPtr& value)
{
    // The code form tells integers from reals.
    return value ? value->ToExpression()->ToCode() : util::String("<null>");
}

// The qualified call reaches the base class's GetValue and so the script object. It returns a
// reference, so a caller who wants to keep the old object copies the pointer, as CheckType does.
template <class T> const ObjectPtr& ScriptValue(const script::AttribHandle<T>& attrib)
{
    return attrib->script::Variable::GetValue();
}

// One attribute type: its default, a value assigned from script and what the script value
// then prints, a value set from native code and its script text, and a refused script value
// with the conversion's message.
template <class T> struct TypeRow
{
    const char* type;
    // The callback counts in CheckType need assignedValue to differ from both defaultValue and
    // setValue. The last two may be equal, as in the bool row.
    T defaultValue;
    const char* assigned;
    T assignedValue;
    const char* assignedShows;
    T setValue;
    const char* setShows;
    const char* refused;
    const char* refusal;
};

class TypedAttributesTest : public testsupport::ScriptFixture
{
protected:
    TypedAttributesTest() : m_object(new script::Reflected("obj", nullptr))
    {
        m_root->AddVariable("obj", m_object);
    }

    template <class T> void CheckType(const TypeRow<T>& row);

    script::ReflectedPtr m_object;
};

// Takes one attribute through its life in a fixed order. The callback counts carry over from step
// to step, so a step added or moved shifts the numbers after it.
template <class T> void TypedAttributesTest::CheckType(const TypeRow<T>& row)
{
    const util::String type = row.type;
    const script::AttribHandle<T> attrib =
        script::Attrib<T>::Create(m_object.Get(), "value", row.defaultValue);
    const util::SharedPtr<Counter> counter(new Counter());
    attrib->AddCallback(util::MakeCallback(&Counter::Count, counter.Get()));
    EXPECT_TRUE(attrib->IsDefault()) << type;
    EXPECT_EQ(Text(script::ToObject(row.defaultValue)), Text(ScriptValue(attrib))) << type;

    // From script: the native value is the conversion, the script value stays as assigned.
    Run(util::String("obj.value = ") + row.assigned);
    EXPECT_TRUE(attrib.Get() == row.assignedValue) << type;
    // The float row assigns "2", which gives 2.0f natively and still prints as "2". The Vec4 row
    // assigns three numbers: the native value gets 1 as its fourth, and the script list keeps
    // three.
    EXPECT_EQ(row.assignedShows, Text(ScriptValue(attrib))) << type;
    EXPECT_EQ(1, counter->count) << type;
    EXPECT_FALSE(attrib->IsDefault()) << type;

    // From native code: a fresh script form.
    attrib->Set(row.setValue);
    EXPECT_EQ(2, counter->count) << type;
    // Script integers are signed 32-bit numbers, so the unsigned row's 2147483648 prints as
    // 0x80000000, and a -1 from script is 4294967295.
    EXPECT_EQ(row.setShows, Text(ScriptValue(attrib))) << type;

    // Refused: two warnings, native value and callbacks untouched, script value put back.
    {
        testsupport::LogCapture capture;
        // The copied pointer keeps the old object alive, so a new one cannot get its address. That
        // makes the inequality below prove that the script value was built again, although its
        // text is the same.
        const ObjectPtr before = ScriptValue(attrib);
        Run(util::String("obj.value = ") + row.refused);
        EXPECT_TRUE(
            HasLogStartingWith(capture, "Caught Exception: " + util::String(row.refusal) + ", "))
            << type;
        EXPECT_TRUE(capture.Contains("value was bound to bad type")) << type;
        EXPECT_TRUE(attrib.Get() == row.setValue) << type;
        EXPECT_EQ(2, counter->count) << type;
        EXPECT_NE(before, ScriptValue(attrib)) << type;
        EXPECT_EQ(row.setShows, Text(ScriptValue(attrib))) << type;
    }

    // Bound to a function: Set with the current value keeps the binding, another ends it.
    Run(util::String("obj.value = {") + row.assigned + "}");
    // Assigning a function of no arguments evaluates it at once, so the native value is ready
    // before CalcAll runs.
    EXPECT_TRUE(attrib.Get() == row.assignedValue) << type;
    EXPECT_EQ(3, counter->count) << type;
    attrib->Set(row.assignedValue);
    EXPECT_TRUE(script::IsFunctionOfNoArguments(ScriptValue(attrib))) << type;
    script::AbstractAttrib::CalcAll();
    EXPECT_EQ(3, counter->count) << type;
    attrib->Set(row.setValue);
    EXPECT_EQ(4, counter->count) << type;
    EXPECT_EQ(row.setShows, Text(ScriptValue(attrib))) << type;

    // In the bool row setValue and the default are both false, so the reset changes nothing and
    // the count stays at 4. In the int row 7 goes back to 3, which is a fifth change.
    const int resetCount = row.setValue == row.defaultValue ? 4 : 5;
    attrib->ResetToDefault();
    EXPECT_TRUE(attrib->IsDefault()) << type;
    EXPECT_EQ(resetCount, counter->count) << type;
    attrib->ResetToDefault();
    EXPECT_EQ(resetCount, counter->count) << type;

    // A second attribute of the name in another case is refused; the first one stays.
    EXPECT_THROW(script::Attrib<T>::Create(m_object.Get(), "VALUE", row.setValue), BadDataException)
        << type;
    EXPECT_EQ(attrib.GetPtr().Get(), m_object->FindVariablePtr("value")) << type;
    // The next type uses the name "value" on the same object, where a second attribute of that
    // name would be refused.
    m_object->RemoveVariable("value");
}

TEST_F(TypedAttributesTest, EveryTypeConvertsRefusesBindsAndResets)
{
    // Conversion is strict: a bool does not take 1, an int does not take 2.0, and a Mat3 takes
    // nine numbers in one flat list but not three rows. A float does take an integer.
    CheckType<bool>({"bool", false, "true", true, "true", false, "false", "1", "Not a bool"});
    CheckType<int>({"int", 3, "5", 5, "5", 7, "7", "2.0", "Not an integer"});
    CheckType<unsigned int>({"unsigned int", 1, "-1", 4294967295u, "-1", 2147483648u, "0x80000000",
                             "\"x\"", "Not an integer"});
    CheckType<float>({"float", 1.5f, "2", 2.0f, "2", -0.25f, "-0.25", "\"x\"", "Not a real"});
    CheckType<util::String>(
        {"util::String", "abc", "\"ABC\"", "ABC", "\"ABC\"", "x", "\"x\"", "1", "Not a string"});
    CheckType<math::Vec2>({"math::Vec2", math::Vec2(1, 2), "[1, 3]", math::Vec2(1, 3), "[1, 3]",
                           math::Vec2(0.5f, 0), "[0.5, 0.0]", "[1, 2, 3]",
                           "Expected vector of length 2, got list of length 3"});
    CheckType<math::Vec2i>({"math::Vec2i", math::Vec2i(1, 2), "[3, 4]", math::Vec2i(3, 4), "[3, 4]",
                            math::Vec2i(-5, 6), "[-5, 6]", "[1.0, 2]", "Not an integer"});
    CheckType<math::Vec3>({"math::Vec3", math::Vec3(1, 2, 3), "[1, 2, 4]", math::Vec3(1, 2, 4),
                           "[1, 2, 4]", math::Vec3(0, 0, 0), "[0.0, 0.0, 0.0]", "[1, 2]",
                           "Expected vector of length 3, got list of length 2"});
    CheckType<math::Vec4>({"math::Vec4", math::Vec4(1, 1, 1, 1), "[0.5, 0.5, 0.5]",
                           math::Vec4(0.5f, 0.5f, 0.5f, 1), "[0.5, 0.5, 0.5]",
                           math::Vec4(0, 0, 0, 0), "[0.0, 0.0, 0.0, 0.0]", "[1, 2]",
                           "Expected vector of length 4, got list of length 2"});
    CheckType<math::Mat3>({"math::Mat3", math::Mat3(), "[1, 0, 0, 0, 1, 0, 0, 0, 2]",
                           math::Mat3(1, 0, 0, 0, 1, 0, 0, 0, 2), "[1, 0, 0, 0, 1, 0, 0, 0, 2]",
                           math::Mat3(1, 2, 3, 4, 5, 6, 7, 8, 9),
                           "[1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0]",
                           "[[1, 0, 0], [0, 1, 0], [0, 0, 1]]", "Not a Mat3"});
}

// Callbacks without arguments first, then those given the old value.
struct Journal : util::Pointee
{
    void Plain() { entries.push_back("plain"); }
    void Old(int value) { entries.push_back("old " + util::ToString(value)); }
    util::StringList entries;
};

TEST_F(TypedAttributesTest, ChangeCallbacksRunOnlyOnChangesAndArgCallbacksGetTheOldValue)
{
    const script::AttribHandle<int> attrib = script::Attrib<int>::Create(m_object.Get(), "n", 3);
    const util::SharedPtr<Journal> journal(new Journal());
    // This one is added before the plain callback and still runs after it, so the order of adding
    // does not decide.
    attrib->AddArgCallback(script::TAttrib<int>::ArgCallbackPtr(new util::CallbackArg<int>(
        boost::bind(&Journal::Old, journal.Get(), boost::placeholders::_1), journal.Get())));
    attrib->AddCallback(util::MakeCallback(&Journal::Plain, journal.Get()));
    EXPECT_TRUE(journal->entries.empty());
    Run("obj.n = 3");
    EXPECT_TRUE(journal->entries.empty());
    Run("obj.n = {5}");
    EXPECT_EQ((util::StringList{"plain", "old 3"}), journal->entries);
    script::AbstractAttrib::CalcAll();
    script::AbstractAttrib::CalcAll();
    EXPECT_EQ(2u, journal->entries.size());
    // The copy refers to the same attribute. Assigning a plain int through it acts as Set: the old
    // value 5 is reported, the binding to {5} ends, and obj.n reads 9.
    script::AttribHandle<int> handle = attrib;
    handle = 9;
    EXPECT_EQ((util::StringList{"plain", "old 3", "plain", "old 5"}), journal->entries);
    EXPECT_EQ("9", RunToString("obj.n"));
}

// A NaN equals nothing, itself included: every set is a change, and it is never the default.
TEST_F(TypedAttributesTest, NotANumberAlwaysCountsAsAChange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const script::AttribHandle<float> attrib =
        script::Attrib<float>::Create(m_object.Get(), "f", 0);
    const util::SharedPtr<Counter> counter(new Counter());
    attrib->AddCallback(util::MakeCallback(&Counter::Count, counter.Get()));
    attrib->Set(nan);
    EXPECT_EQ(1, counter->count);
    attrib->Set(nan);
    EXPECT_EQ(2, counter->count);
    EXPECT_FALSE(attrib->IsDefault());
    {
        testsupport::LogCapture capture;
        Run("obj.f = \"x\"");
        EXPECT_TRUE(HasLogStartingWith(capture, "Caught Exception: Not a real, "));
        const util::StringList texts = capture.Texts();
        // The log also tells where the refusal happened. The signature is spelled as GCC writes it
        // for a template, so renaming the method, its class or its header changes the text to look
        // for.
        EXPECT_TRUE(std::any_of(
            texts.begin(), texts.end(),
            [](const util::String& text)
            {
                return text.find("TypedAttributes.h:") != util::String::npos &&
                       text.find(
                           "void script::TAttrib<T>::CalcValueFromObject() [with T = float]") !=
                           util::String::npos;
            }));
        EXPECT_TRUE(capture.Contains("f was bound to bad type"));
    }
    // Putting the script value back after the refusal is not a change, although the NaN it
    // restores differs from itself.
    EXPECT_EQ(2, counter->count);
    EXPECT_TRUE(std::isnan(attrib.Get()));
    attrib->ResetToDefault();
    EXPECT_EQ(3, counter->count);
    EXPECT_TRUE(attrib->IsDefault());
    // Negative zero equals zero, so this Set is no change and the count stays at 3.
    attrib->Set(-0.0f);
    EXPECT_EQ(3, counter->count);
}

TEST_F(TypedAttributesTest, IsDefaultComparesExactly)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row makes its own attribute without an owning object. Equality has no tolerance and
    // follows ==: -0 matches the default 0, NaN does not match even itself, and texts differ by
    // case although attribute names do not.
    const struct
    {
        const char* name;
        std::function<bool()> isDefault;
        bool expected;
    } cases[] = {
        {"-0 against 0",
         []
         {
             script::Attrib<float> a("a", 0.0f);
             a.Set(-0.0f);
             return a.IsDefault();
         },
         true},
        {"NaN against NaN", [nan] { return script::Attrib<float>("a", nan).IsDefault(); }, false},
        {"Vec2 differing in y",
         []
         {
             script::Attrib<math::Vec2> a("a", math::Vec2(1, 2));
             a.Set(math::Vec2(1, 2.5f));
             return a.IsDefault();
         },
         false},
        {"Mat3 differing in the last element",
         []
         {
             script::Attrib<math::Mat3> a("a", math::Mat3());
             a.Set(math::Mat3(1, 0, 0, 0, 1, 0, 0, 0, 1.5f));
             return a.IsDefault();
         },
         false},
        {"Vec4 back at its default",
         []
         {
             script::Attrib<math::Vec4> a("a", math::Vec4(1, 2, 3, 4));
             a.Set(math::Vec4());
             a.Set(math::Vec4(1, 2, 3, 4));
             return a.IsDefault();
         },
         true},
        {"text in another case",
         []
         {
             script::Attrib<util::String> a("a", "Abc");
             a.Set("abc");
             return a.IsDefault();
         },
         false},
        {"no default", [] { return script::Attrib<int>("a").IsDefault(); }, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.isDefault()) << c.name;

    const script::Attrib<int> noDefault("a");
    EXPECT_FALSE(noDefault.HasDefaultValue());
    // IsDefault answers false when there is no default, but asking for the default itself throws,
    // so HasDefaultValue is the question to ask first.
    EXPECT_THROW(noDefault.GetDefaultValue(), BadCoderException);
}

// An attribute whose default was taken away keeps its value through a reset and a reading
// that lacks it, and is saved even at its old default.
TEST_F(TypedAttributesTest, AnAttributeWithoutItsDefaultIsAlwaysSavedAndNeverReset)
{
    script::AttribHandle<bool> flag = script::Attrib<bool>::Create(m_object.Get(), "flag", true);
    flag->ClearDefaultValue();
    EXPECT_FALSE(flag->HasDefaultValue());
    EXPECT_FALSE(flag->IsDefault());
    script::ReflectedSerializer saved;
    script::SerializeTo::SerializeAttributes(saved, *m_object);
    EXPECT_TRUE(saved.Has("flag"));

    // False differs from the old default true, so a reset or a reading that still used that
    // default would show.
    flag = false;
    flag->ResetToDefault();
    EXPECT_FALSE(flag.Get());
    script::DeserializeAttributes(script::ReflectedSerializer(), *m_object);
    EXPECT_FALSE(flag.Get());
}

TEST_F(TypedAttributesTest, FunctionAttribIsDefaultOnlyForNonFunctionsAndTheDefaultItself)
{
    const script::FunctionAttribPtr attrib(
        new script::FunctionAttrib("onCollide", script::EmptyFunctionOfE()));
    // Equal in text to the default but another object. The comparison is by identity, so this is
    // not the default; EmptyFunctionOfE gives back the same object when called again, or the row
    // for the default itself would fail.
    const ObjectPtr sameText(new script::Function(script::ReflectedPtr(), {"e"},
                                                  script::CodeBlockPtr(new script::CodeBlock())));
    const struct
    {
        const char* name;
        ObjectPtr value;
        bool expected;
    } cases[] = {
        {"null", ObjectPtr(), true},
        {"NullObject", ObjectPtr(new script::NullObject()), true},
        {"error", ObjectPtr(new script::ErrorObject()), true},
        {"void", ObjectPtr(new script::Void()), true},
        {"unbound", ObjectPtr(new script::Unbound()), true},
        {"the default itself", script::EmptyFunctionOfE(), true},
        {"a function of the same text", sameText, false},
    };
    for (const auto& c : cases)
    {
        attrib->SetValue(c.value);
        EXPECT_EQ(c.expected, attrib->IsDefault()) << c.name;
    }
}

TEST_F(TypedAttributesTest, ABindingThatStartsFailingIsDroppedAfterOneRefusal)
{
    const script::AttribHandle<int> attrib = script::Attrib<int>::Create(m_object.Get(), "n", 3);
    // The braces bind obj.n to a function that reads source, so a later change of source reaches
    // the attribute when CalcAll runs.
    Run("source = 5; obj.n = {source}");
    EXPECT_EQ(5, attrib.Get());
    Run("source = 6");
    script::AbstractAttrib::CalcAll();
    EXPECT_EQ(6, attrib.Get());
    {
        testsupport::LogCapture capture;
        // A string cannot become an int. The refusal keeps the last good value 6 and puts it in
        // place of the function, which ends the binding.
        Run("source = \"six\"");
        script::AbstractAttrib::CalcAll();
        EXPECT_TRUE(HasLogStartingWith(capture, "Caught Exception: Not an integer, "));
        EXPECT_TRUE(capture.Contains("n was bound to bad type"));
    }
    EXPECT_EQ(6, attrib.Get());
    EXPECT_EQ("6", RunToString("obj.n"));
    // The attribute no longer reads source, so a good value there does not bring the binding back.
    Run("source = 7");
    script::AbstractAttrib::CalcAll();
    EXPECT_EQ(6, attrib.Get());
}

TEST_F(TypedAttributesTest, HandlesReadCompareAndRefuseToBeEmpty)
{
    const script::AttribHandle<util::String> title =
        script::Attrib<util::String>::Create(m_object.Get(), "title", "");
    EXPECT_FALSE(title != "");
    Run("obj.title = \"Bridge\"");
    EXPECT_TRUE(title != "");
    EXPECT_FALSE(title.Differs("Bridge"));
    EXPECT_TRUE(title.Differs("bridge"));

    // A handle made without an attribute holds a null pointer, and Get answers with an exception.
    const script::AttribHandle<float> empty;
    try
    {
        empty.Get();
        ADD_FAILURE() << "an empty handle was read";
    }
    catch (const std::exception& e)
    {
        EXPECT_STREQ("Tried to dereference a NULL SharedPtr", e.what());
    }
}

} // namespace
