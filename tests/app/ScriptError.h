#pragma once

#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/Settings.h"
#include "script/Tokenizer.h"

#include <exception>

namespace apptest
{

// The error the code fails with in the scope, the statements evaluated one by one without
// the block's catching; empty when it runs.
inline util::String ErrorOf(const util::String& text, const script::ReflectedPtr& scope)
{
    script::Parser& parser = *script::Parser::GetInstance();
    try
    {
        const script::CodeBlockPtr code =
            parser.ParseOrThrow(script::Tokenizer::Tokenize(text), scope);
        for (const script::ExpressionPtr& statement : code->GetStatements())
            statement->Evaluate(scope, script::Settings());
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return util::String();
}

} // namespace apptest
