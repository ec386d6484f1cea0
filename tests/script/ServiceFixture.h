#pragma once

#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "support/LogCapture.h"
#include "util/LexCast.h"
#include "util/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace testsupport
{

// Tests against the parser service's own root scope. Whatever a test adds to the root is
// removed again, which also frees functions that hold the root as their closure.
class ServiceFixture : public ::testing::Test
{
protected:
    ServiceFixture()
        : m_parser(*script::Parser::GetInstance()), m_root(m_parser.GetRootScope()),
          m_math(m_root->FindValue("math"))
    {
        for (const script::VariablePtr& var : m_root->GetVariables())
            m_names.insert(util::ToLower(var->GetName()));
    }

    ~ServiceFixture() override
    {
        for (const script::VariablePtr& var : m_root->GetVariables())
            if (!m_names.count(util::ToLower(var->GetName())))
                m_root->RemoveVariable(var->GetName());
        m_root->FindVariable("math")->SetValue(m_math);
    }

    // A value's code form, which tells reals from integers and strings from names, or its
    // text when it has none.
    static util::String Show(const script::ObjectPtr& value)
    {
        if (!value)
            return "<null>";
        const script::ExpressionPtr code = value->ToExpression();
        return code ? code->ToCode() : value->ToString();
    }

    // The last statement's value in the scope (the root by default), or "error: " + the
    // message of the first failure.
    util::String Eval(const util::String& text, script::ReflectedPtr scope = script::ReflectedPtr())
    {
        if (!scope)
            scope = m_root;
        try
        {
            const script::CodeBlockPtr code =
                m_parser.ParseOrThrow(script::Tokenizer::Tokenize(text), scope);
            script::ObjectPtr result;
            for (const script::ExpressionPtr& statement : code->GetStatements())
                result = statement->Evaluate(scope, m_parser.GetSettings());
            return Show(result);
        }
        catch (const std::exception& e)
        {
            return util::String("error: ") + e.what();
        }
    }

    // Lines the default error output sent to the log.
    util::StringList ErrorLines(const util::String& prefix) const
    {
        util::StringList lines;
        for (const util::String& text : m_log.Texts())
            if (util::StartsWith(text, prefix))
                lines.push_back(text);
        return lines;
    }

    LogCapture m_log;
    script::Parser& m_parser;
    script::ReflectedPtr m_root;
    script::ObjectPtr m_math;
    std::set<util::String> m_names;
};

// Every operator call shows as its keywords and operands in parentheses.
inline util::String Grouped(const script::ExpressionPtr& expression)
{
    const script::InfixFunctionCall* call =
        dynamic_cast<const script::InfixFunctionCall*>(expression.Get());
    if (!call)
        return expression->ToCode();
    util::StringList parts;
    size_t next = 0;
    for (const util::String& keyword : call->GetInfix()->GetKeywords())
        parts.push_back(keyword.empty() ? Grouped(call->GetArgs()[next++]) : keyword);
    return "(" + util::Join(parts, " ") + ")";
}

} // namespace testsupport
