#pragma once

#include "script/ClassObject.h"
#include "script/Expressions.h"
#include "script/Infix.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "script/Tokenizer.h"

#include <vector>

namespace testsupport
{

// An operator of a test root: keywords with "" for each operand slot, and the name of the
// function it calls.
struct TestOperator
{
    double priority;
    int associativity;
    util::StringList keywords;
    util::String function;
};

// A root scope "[ROOT]" of its own, apart from the parser service's, whose operators stand in
// for the built-in ones. Header only, so benchmarks and fuzz targets use it without gtest.
class ScriptRoot
{
public:
    explicit ScriptRoot(const std::vector<TestOperator>& operators = {})
        : m_root(new script::Reflected("[ROOT]", util::WeakPtr<script::ClassObject>()))
    {
        for (const TestOperator& op : operators)
            AddInfix(op);
    }

    // Functions stored in the root hold it as their closure: emptying it breaks that cycle.
    ~ScriptRoot()
    {
        for (const script::VariablePtr& var : m_root->GetVariables())
            m_root->RemoveVariable(var->GetName());
    }

    ScriptRoot(const ScriptRoot&) = delete;
    ScriptRoot& operator=(const ScriptRoot&) = delete;

    const script::ReflectedPtr& Get() const { return m_root; }

    void AddInfix(const TestOperator& op)
    {
        const script::ExpressionPtr function(
            new script::Identifier(script::ExpressionPtr(), op.function));
        m_root->AddInfix(script::InfixPtr(
            new script::Infix(op.priority, op.associativity, op.keywords, function)));
    }

    // The grammar alone: a tokenizer or parse error is thrown.
    script::CodeBlockPtr Parse(const util::String& text) const
    {
        return script::Parser::GetInstance()->ParseOrThrow(script::Tokenizer::Tokenize(text),
                                                           m_root);
    }

    script::ObjectPtr Run(const script::CodeBlockPtr& code, const script::Settings& settings) const
    {
        return code->Evaluate(m_root, settings);
    }

private:
    script::ReflectedPtr m_root;
};

} // namespace testsupport
