#pragma once

#include "script/Expressions.h"
#include "script/Operators.h"

namespace script
{

class Parser;

// The built-in objects "math" (with "comp") and "if_then_else" in the parser's root scope, and
// the operator table in both of its scopes.
void RegisterIntrinsics(Parser& parser);

// A constant two-argument function `name` of the object, called by the operator _ keyword _.
void AddBinaryOperator(Parser& parser, const ReflectedPtr& object, const IdentifierPtr& path,
                       const util::String& name, const util::String& keyword,
                       BinaryOperator function, int priority, int associativity);
// A binary operator of priority 3, left-associative.
void AddComparison(Parser& parser, const ReflectedPtr& object, const IdentifierPtr& path,
                   const util::String& name, const util::String& keyword, BinaryOperator function);
// A constant one-argument function applying the real function to numbers and lists.
void AddMathFunction(const ReflectedPtr& object, const util::String& name,
                     Float (*function)(Float));

void RegisterIfThenElse(Parser& parser, const ReflectedPtr& scope);
void RegisterPosivate(Parser& parser, const ReflectedPtr& object, const IdentifierPtr& path);
void RegisterNegate(Parser& parser, const ReflectedPtr& object, const IdentifierPtr& path);
void RegisterBoolNegate(Parser& parser, const ReflectedPtr& object, const IdentifierPtr& path);

} // namespace script
