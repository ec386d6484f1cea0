/*
 * Checks two rules about script values: that the quick kind test agrees with dynamic_cast, and
 * when an integer may be overwritten in place. The first test crosses a table of sample objects
 * with a table of target classes and also checks the bit for functions without arguments. The
 * second puts a value into one situation at a time and tries Value<int>::Overwrite on it. A new
 * value class or kind bit is covered only once it has a row in the tables.
 */
#include "script/CallScope.h"
#include "script/ClassObject.h"
#include "script/Expressions.h"
#include "script/KeyBinder.h"
#include "script/Reflected.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using script::ObjectPtr;

// Compares the resulting pointers, so two nulls agree as well. This catches a cast that wrongly
// succeeds, one that wrongly fails, and one that yields a different address.
template <class T> bool AgreesWithDynamicCast(script::Object* object)
{
    return script::ObjectCast<T>(object) == dynamic_cast<T*>(object);
}

// Every kind of value against every class told by its kind bit: the kind test must answer
// what a dynamic cast answers.
TEST(ValueKindsTest, EveryValueIsOfTheKindsADynamicCastFinds)
{
    // Made ahead of the table because the functions and the call scope are built on it, and it
    // also serves as the sample for "reflected".
    const script::ReflectedPtr scope(new script::Reflected("scope", nullptr));
    // The handles keep the objects alive while the checks work on raw pointers.
    const std::vector<std::pair<const char*, ObjectPtr>> values = {
        {"bool", ObjectPtr(new script::Value<bool>(true))},
        {"int", ObjectPtr(new script::Value<int>(1))},
        {"float", ObjectPtr(new script::Value<float>(1.5f))},
        {"string", ObjectPtr(new script::Value<std::string>("a"))},
        {"null", ObjectPtr(new script::NullObject())},
        {"error", ObjectPtr(new script::ErrorObject())},
        {"void", ObjectPtr(new script::Void())},
        {"unbound", ObjectPtr(new script::Unbound())},
        {"list", ObjectPtr(new script::List())},
        {"function", ObjectPtr(new script::Function(
                         scope, {"x"}, script::CodeBlockPtr(new script::CodeBlock())))},
        {"function of no arguments",
         ObjectPtr(new script::Function(scope, {}, script::CodeBlockPtr(new script::CodeBlock())))},
        {"intrinsic", ObjectPtr(new script::IntrinsicCmd([] { return ObjectPtr(); }))},
        {"intrinsic of two arguments",
         ObjectPtr(new script::IntrinsicCmd2(
             [](const ObjectPtr& a, const ObjectPtr&, const script::Settings&) { return a; }))},
        {"class object", ObjectPtr(new script::ClassObject())},
        {"reflected", scope},
        {"call scope", ObjectPtr(new script::CallScope(
                           script::FunctionDeclarationPtr(new script::FunctionDeclaration(
                               {}, script::CodeBlockPtr(new script::CodeBlock()))),
                           scope.Get()))},
        {"key binder", ObjectPtr(new script::KeyBinder())},
    };
    using namespace script;
    // Each instantiation of the template has the same signature, so plain function pointers can
    // hold them all.
    const std::pair<const char*, bool (*)(Object*)> checks[] = {
        {"bool", AgreesWithDynamicCast<Value<bool>>},
        {"int", AgreesWithDynamicCast<Value<int>>},
        {"float", AgreesWithDynamicCast<Value<float>>},
        {"string", AgreesWithDynamicCast<Value<std::string>>},
        {"null", AgreesWithDynamicCast<NullObject>},
        {"bad", AgreesWithDynamicCast<BadObject>},
        {"abstract function", AgreesWithDynamicCast<AbstractFunction>},
        {"list", AgreesWithDynamicCast<List>},
        {"function", AgreesWithDynamicCast<Function>},
        {"class object", AgreesWithDynamicCast<ClassObject>},
        {"reflected", AgreesWithDynamicCast<Reflected>},
        {"call scope", AgreesWithDynamicCast<CallScope>},
    };
    for (const auto& value : values)
    {
        // Pairs that do not match count as much as those that do: an int checked as a list must
        // give null from both casts.
        for (const auto& check : checks)
            EXPECT_TRUE(check.second(value.second.Get())) << value.first << " as " << check.first;
        // A name holding a function of no arguments stands for its result: the kind says so.
        const auto* function = dynamic_cast<const AbstractFunction*>(value.second.Get());
        // For a value that is no function the left side is false, so the bit must be clear there
        // too. The function taking "x" must not have it, the one with an empty argument list must.
        EXPECT_EQ(function && function->GetArgCount() == 0, value.second->IsKind(KIND_NO_ARGUMENTS))
            << value.first;
    }
}

// A value changes in place only through a handle that alone holds it, when nothing watches
// it and no scope owns it.
TEST(ValueKindsTest, OnlyAValueNothingElseCanSeeIsOverwritten)
{
    using script::Value;
    // The handle starts as the sole holder of the integer 1, and each case then changes at most
    // one thing about it.
    struct Holders
    {
        ObjectPtr handle{new Value<int>(1)};
        ObjectPtr other;
        // A weak pointer does not hold the value, yet it must still prevent an overwrite, since
        // the watcher would see the number change.
        util::WeakPtr<script::Object> watcher;
        script::ReflectedPtr scope{new script::Reflected("scope", nullptr)};
    };
    const std::pair<const char*, void (*)(Holders&)> cases[] = {
        {"alone", [](Holders&) {}},
        {"held twice", [](Holders& h) { h.other = h.handle; }},
        {"watched", [](Holders& h) { h.watcher = h.handle.Get(); }},
        {"owned", [](Holders& h) { h.handle->SetOwner(h.scope.Get()); }},
        {"a real", [](Holders& h) { h.handle = ObjectPtr(new Value<float>(1.5f)); }},
        {"null", [](Holders& h) { h.handle = ObjectPtr(); }},
    };
    for (const auto& [name, arrange] : cases)
    {
        // Built anew for each case, so that no extra holder, watcher or owner carries over to the
        // next.
        Holders h;
        arrange(h);
        const bool alone = std::string(name) == "alone";
        // A raw pointer on purpose: a second ObjectPtr would share the value and make even the
        // "alone" case refuse.
        const script::Object* before = h.handle.Get();
        // Taken before the attempt, because a successful overwrite changes the very object it is
        // read from.
        const util::String text = before ? before->ToString() : util::String();
        EXPECT_EQ(Value<int>::Overwrite(h.handle, 9), alone) << name;
        // Holds for both outcomes: success changes the number inside the same object, and refusal
        // must not swap in a new one.
        EXPECT_EQ(h.handle.Get(), before) << name;
        if (before)
        {
            // Alone, the 1 becomes 9. Otherwise the old text must remain, so a refusal leaves no
            // partial change.
            EXPECT_EQ(h.handle->ToString(), alone ? "9" : text) << name;
        }
    }
}

} // namespace
