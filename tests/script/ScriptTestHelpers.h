/*
 * Shared base for script tests: a root scope with a small operator set of its own, and helpers
 * that parse, run and turn results or failures into text. The constructor declares the operators
 * with the names of the commands they call, then adds commands under those names to the same root.
 * Parse, Run and RunToString build on one another, so a test can stop at the tree, the value or
 * the text. Two small classes at the end stand in for nodes and values with a chosen code form.
 */
#pragma once

#include "script/ClassObject.h"
#include "script/Expressions.h"
#include "script/Infix.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "script/Tokenizer.h"
#include "support/LogCapture.h"
#include "support/ScriptRoot.h"
#include "util/LexCast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace testsupport
{

inline bool HasLogStartingWith(const LogCapture& capture, const util::String& prefix)
{
    const util::StringList texts = capture.Texts();
    return std::any_of(texts.begin(), texts.end(),
                       [&](const util::String& text) { return util::StartsWith(text, prefix); });
}

// Gives a pointer into the object, valid only while the object lives, or null for another type.
// Nothing is converted: ValueOf<float> of an int is null.
template <class T> const T* ValueOf(const script::ObjectPtr& object)
{
    const script::Value<T>* value = dynamic_cast<const script::Value<T>*>(object.Get());
    return value ? &value->GetValue() : nullptr;
}

// A root scope with a few test operators standing in for the built-in ones:
// "+" and "-" (3, left), "*" (4, left), "^" (5, right) and the prefix "-" (5, right).
class ScriptFixture : public ::testing::Test
{
protected:
    ScriptFixture()
        : m_scriptRoot({{3, 0, {"", "+", ""}, "add"},
                        {3, 0, {"", "-", ""}, "sub"},
                        {4, 0, {"", "*", ""}, "mul"},
                        {5, 1, {"", "^", ""}, "pow"},
                        {5, 1, {"-", ""}, "neg"}}),
          m_root(m_scriptRoot.Get())
    {
        using script::ObjectPtr;
        AddArithmetic(
            "add", [](int64_t a, int64_t b) { return a + b; },
            [](float a, float b) { return a + b; });
        AddArithmetic(
            "sub", [](int64_t a, int64_t b) { return a - b; },
            [](float a, float b) { return a - b; });
        AddArithmetic(
            "mul", [](int64_t a, int64_t b) { return a * b; },
            [](float a, float b) { return a * b; });
        // Not a real power, but a function that shows the grouping: 1 ^ 2 ^ 3 gives 1 * 1000 +
        // 2003 = 3003 from the right, and would give 1002003 from the left.
        AddArithmetic(
            "pow", [](int64_t a, int64_t b) { return a * 1000 + b; },
            [](float a, float b) { return a * 1000 + b; });
        script::ClassObject::AddCmd1(
            *m_root, "neg",
            [](const ObjectPtr& a, const script::Settings&) -> ObjectPtr
            {
                if (const int* i = ValueOf<int>(a))
                    return ObjectPtr(new script::Value<int>(int(0u - uint32_t(*i))));
                return ObjectPtr(new script::Value<float>(-*ValueOf<float>(a)));
            });
    }

    template <class IntOp, class FloatOp>
    void AddArithmetic(const util::String& name, IntOp intOp, FloatOp floatOp)
    {
        using script::ObjectPtr;
        script::ClassObject::AddCmd2(
            *m_root, name,
            [intOp, floatOp](const ObjectPtr& a, const ObjectPtr& b,
                             const script::Settings&) -> ObjectPtr
            {
                const int* ia = ValueOf<int>(a);
                const int* ib = ValueOf<int>(b);
                // The operation runs in 64 bits and the result is cut to 32, so 2147483647 + 1
                // wraps to -2147483648 without signed overflow.
                if (ia && ib)
                    return ObjectPtr(new script::Value<int>(int(uint32_t(intOp(*ia, *ib)))));
                // Reached when at least one operand is no int; the other is widened, so 1 + 2.5
                // gives 3.5. An operand that is not an int must be a float.
                const float fa = ia ? float(*ia) : *ValueOf<float>(a);
                const float fb = ib ? float(*ib) : *ValueOf<float>(b);
                return ObjectPtr(new script::Value<float>(floatOp(fa, fb)));
            });
    }

    script::CodeBlockPtr Parse(const util::String& text) { return m_scriptRoot.Parse(text); }

    script::ObjectPtr Run(const util::String& text)
    {
        return m_scriptRoot.Run(Parse(text), m_settings);
    }
    util::String RunToString(const util::String& text)
    {
        const script::ObjectPtr result = Run(text);
        return result ? result->ToString() : util::String("<null>");
    }

    // Only parses; an error that would arise while running is not seen here.
    util::String ParseError(const util::String& text)
    {
        try
        {
            Parse(text);
        }
        catch (const std::exception& e)
        {
            return e.what();
        }
        return "<no error>";
    }

    // Must stay declared before m_root, which is initialised from it.
    ScriptRoot m_scriptRoot;
    script::ReflectedPtr m_root;
    script::Parser& m_parser = *script::Parser::GetInstance();
    script::Settings m_settings;
};

// A node whose text cannot be written.
class UnwritableNode : public script::Expression
{
public:
    // Evaluation succeeds with null, so a failure can come only from writing the node.
    script::ObjectPtr Evaluate(const script::ReflectedPtr&, const script::Settings&) const override
    {
        return script::ObjectPtr();
    }
    util::String ToCode() const override { throw std::runtime_error("no text"); }
};

// A value whose code form is the given tree.
class TreeValue : public script::Object
{
public:
    explicit TreeValue(const script::ExpressionPtr& tree) : m_tree(tree) {}
    // Hands out the same tree on each call; with an UnwritableNode as the tree, the value has a
    // code form that throws when written.
    script::ExpressionPtr ToExpression() const override { return m_tree; }
    util::String ToString() const override { return "tree"; }

private:
    const script::ExpressionPtr m_tree;
};

} // namespace testsupport
