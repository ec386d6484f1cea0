#pragma once

#include "script/ClassObject.h"
#include "script/Expressions.h"
#include "script/Infix.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "script/Tokenizer.h"
#include "support/LogCapture.h"
#include "util/LexCast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace testsupport
{

inline bool HasLogStartingWith(const LogCapture& capture, const util::String& prefix)
{
    const util::StringList texts = capture.Texts();
    return std::any_of(texts.begin(), texts.end(),
                       [&](const util::String& text) { return util::StartsWith(text, prefix); });
}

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
    ScriptFixture() : m_root(new script::Reflected("[ROOT]", util::WeakPtr<script::ClassObject>()))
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
        AddInfix(3, 0, {"", "+", ""}, "add");
        AddInfix(3, 0, {"", "-", ""}, "sub");
        AddInfix(4, 0, {"", "*", ""}, "mul");
        AddInfix(5, 1, {"", "^", ""}, "pow");
        AddInfix(5, 1, {"-", ""}, "neg");
    }

    ~ScriptFixture() override
    {
        // Functions stored in the root hold it as their closure: break that cycle.
        for (const script::VariablePtr& var : m_root->GetVariables())
            m_root->RemoveVariable(var->GetName());
    }

    void AddInfix(double priority, int associativity, const util::StringList& keywords,
                  const util::String& function)
    {
        m_root->AddInfix(script::InfixPtr(new script::Infix(
            priority, associativity, keywords,
            script::ExpressionPtr(new script::Identifier(script::ExpressionPtr(), function)))));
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
                if (ia && ib)
                    return ObjectPtr(new script::Value<int>(int(uint32_t(intOp(*ia, *ib)))));
                const float fa = ia ? float(*ia) : *ValueOf<float>(a);
                const float fb = ib ? float(*ib) : *ValueOf<float>(b);
                return ObjectPtr(new script::Value<float>(floatOp(fa, fb)));
            });
    }

    script::CodeBlockPtr Parse(const util::String& text)
    {
        return m_parser.ParseOrThrow(script::Tokenizer::Tokenize(text), m_root);
    }

    script::ObjectPtr Run(const util::String& text)
    {
        return Parse(text)->Evaluate(m_root, m_settings);
    }

    util::String RunToString(const util::String& text)
    {
        const script::ObjectPtr result = Run(text);
        return result ? result->ToString() : util::String("<null>");
    }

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

    script::ReflectedPtr m_root;
    script::Parser& m_parser = *script::Parser::GetInstance();
    script::Settings m_settings;
};

} // namespace testsupport
