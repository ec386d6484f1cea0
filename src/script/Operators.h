#pragma once

#include "script/Objects.h"

#include <functional>
#include <string>

namespace script
{

// The functions behind the built-in operators. Operands are already evaluated; every result
// is a new value, and every failure a ScriptException.

using RealOperation = Float (*)(Float, Float);
using BinaryFunction =
    std::function<ObjectPtr(const ObjectPtr&, const ObjectPtr&, const Settings&)>;
using UnaryFunction = std::function<ObjectPtr(const ObjectPtr&, const Settings&)>;

using IntTest = bool (*)(Int, Int);
using RealTest = bool (*)(Float, Float);
using StringTest = bool (*)(const std::string&, const std::string&);

// Truncating division; the smallest integer divided by -1 wraps to itself.
Int DivInt(Int a, Int b);
// Remainder with the sign of a; the smallest integer modulo -1 is 0.
Int ModInt(Int a, Int b);

// Integers with integers, anything numeric with a real; null when a is no number.
ObjectPtr NumFun(const ObjectPtr& a, const ObjectPtr& b, IntOperation intOperation,
                 RealOperation realOperation, const util::String& name, const Settings& settings);
// Element by element; null when a is no list.
ObjectPtr ListRecurse(const ObjectPtr& a, const ObjectPtr& b, BinaryOperator op,
                      const util::String& name, const Settings& settings);
// Every element of the list as the left operand with the value on the right.
ObjectPtr ListScalarRecurse(const ObjectPtr& list, const ObjectPtr& value, BinaryOperator op,
                            const Settings& settings);

// What the arithmetic operator's function makes of two integers, for an integer result
// that needs no new value; null for any other function.
IntOperation IntOperationOf(BinaryOperator function);

ObjectPtr Add(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings);
ObjectPtr Subtract(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings);
ObjectPtr Multiply(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings);
ObjectPtr Divide(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings);
ObjectPtr Mod(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings);
ObjectPtr Pow(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings);
ObjectPtr ListAdder(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings);
ObjectPtr And(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings);
ObjectPtr Or(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings);

// An ordered comparison of integers, reals (mixed ones as reals) or strings.
ObjectPtr WrapComp(IntTest intTest, RealTest realTest, StringTest stringTest, const ObjectPtr& a,
                   const ObjectPtr& b, const Settings& settings);
ObjectPtr Equals(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings);
ObjectPtr NotEquals(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings);

// Only the chosen branch is called when it is a function of no arguments.
ObjectPtr IfThenElse(const ObjectPtr& c, const ObjectPtr& x, const ObjectPtr& y,
                     const Settings& settings);
// Whether IfThenElse takes the first branch: the condition, called when it is a function of no
// arguments, must be a boolean.
bool ChoosesFirstBranch(const ObjectPtr& c, const Settings& settings);

// The built-in if_then_else. A call expression knows it by its kind and runs a braced branch
// without making a function of it first.
class IfThenElseCommand : public IntrinsicCmd3
{
public:
    IfThenElseCommand();
};

ObjectPtr Posivator(const ObjectPtr& x);
ObjectPtr Negator(const ObjectPtr& x);

// A function of one script value that converts it to bool ("Not a bool") and applies f.
UnaryFunction WrapBoolFunction(bool (*f)(bool));

} // namespace script
