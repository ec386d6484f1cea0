/*
 * Fills a parser's root scope with the built-in math, colour and comparison functions and declares
 * the operators that call them. An operator is made in two halves: a variable holding the native
 * function in a scope object, and an Infix whose function is an Identifier naming that variable.
 * The halves meet only by name, so the path given to the Infix has to lead to the object that got
 * the variable. RegisterIntrinsics runs the tables through the helpers, and the other Register
 * functions add one operator each to a scope of the caller's choice.
 */
#include "script/Intrinsics.h"

#include "script/Commands.h"
#include "script/Infix.h"
#include "script/MathLibrary.h"
#include "script/Operators.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "util/Color.h"

#include <cmath>
#include <functional>

namespace script
{

namespace
{

// The variable takes over the new function object through an ObjectPtr, so callers pass a fresh
// `new` and keep nothing to delete.
void AddConstant(ClassObject& object, const util::String& name, AbstractFunction* function)
{
    object.AddVariable(VariablePtr(new Variable(name, ObjectPtr(function), true)));
}

// The Infix holds the name and not the function itself. A null path gives a plain name without an
// owner, as for if_then_else.
void AddOperator(Parser& parser, const IdentifierPtr& path, const util::String& name,
                 const util::StringList& keywords, int priority, int associativity)
{
    const ExpressionPtr function(new Identifier(path, name));
    parser.AddInfix(InfixPtr(new Infix(double(priority), associativity, keywords, function)));
}

// The operators of `math` with two operands, in the order they are handed to the parser.
struct BinaryOperatorRow
{
    const char* name;
    const char* keyword;
    BinaryOperator function;
    // The lower number splits first, so `a + b * c` splits at "+" (3) and leaves `b * c` (4) as
    // one operand.
    int priority;
    // 0 groups from the left, 1 from the right: `2 ^ 3 ^ 2` is 2 ^ (3 ^ 2).
    int associativity;
};

const BinaryOperatorRow kMathOperators[] = {
    {"add", "+", Add, 3, 0},
    {"subtract", "-", Subtract, 3, 0},
    {"multiply", "*", Multiply, 4, 0},
    {"divide", "/", Divide, 4, 0},
    {"mod", "%", Mod, 4, 0},
    {"pow", "^", Pow, 5, 1},
    {"addlist", "++", ListAdder, 3, 0},
    {"and", "&&", And, 2, 0},
    {"or", "||", Or, 1, 0},
};

// A prefix operator: priority 5, right-associative.
struct PrefixOperatorRow
{
    const char* name;
    const char* keyword;
    ObjectPtr (*function)(const ObjectPtr&);
};

ObjectPtr BoolNegator(const ObjectPtr& x)
{
    return CallBoolFunction([](bool value) { return !value; }, x);
}

// "-" and "+" are keywords of binary operators too; the patterns tell them apart, {"-", ""} here
// against {"", "-", ""} there.
const PrefixOperatorRow kBoolNegate = {"boolnegate", "!", BoolNegator};
const PrefixOperatorRow kNegate = {"negate", "-", Negator};
const PrefixOperatorRow kPosivate = {"posivate", "+", Posivator};

void RegisterPrefix(Parser& parser, const ReflectedPtr& object, const IdentifierPtr& path,
                    const PrefixOperatorRow& row)
{
    // Copied out of the row so that the lambda captures the pointer itself and does not depend on
    // how long the row lives.
    ObjectPtr (*const function)(const ObjectPtr&) = row.function;
    AddConstant(
        *object, row.name,
        new IntrinsicCmd1([function](const ObjectPtr& x, const Settings&) { return function(x); }));
    // The keyword comes first and one slot follows, which makes an operator of one operand.
    AddOperator(parser, path, row.name, {row.keyword, ""}, 5, 1);
}

// The lambdas capture nothing, so they serve as the plain function pointers AddMathFunction takes,
// and their Float parameter settles which overload of std::sin and the others is called. Angles
// are in radians.
const struct
{
    const char* name;
    RealFunction function;
} kRealFunctions[] = {
    {"sin", [](Float x) { return std::sin(x); }},   {"cos", [](Float x) { return std::cos(x); }},
    {"tan", [](Float x) { return std::tan(x); }},   {"asin", [](Float x) { return std::asin(x); }},
    {"acos", [](Float x) { return std::acos(x); }}, {"atan", [](Float x) { return std::atan(x); }},
};

const struct
{
    const char* name;
    ColorConversion conversion;
} kColorConverters[] = {
    {"RGB2HSL", [](const math::Vec3& c) { return util::RGB2HSL(c); }},
    {"HSL2RGB", [](const math::Vec3& c) { return util::HSL2RGB(c); }},
    {"RGB2HSV", [](const math::Vec3& c) { return util::RGB2HSV(c); }},
    {"HSV2RGB", [](const math::Vec3& c) { return util::HSV2RGB(c); }},
};

void AddColorConverter(const ReflectedPtr& object, const util::String& name,
                       ColorConversion conversion)
{
    // The name and the conversion are captured by value: the command outlives this call, and a
    // captured reference would dangle.
    ClassObject::AddCmd1(*object, name,
                         [conversion, name](const ObjectPtr& color, const Settings& settings)
                         { return ColorConverter(color, settings, conversion, name); });
}

// One relation on integers, reals and strings.
template <template <class> class Relation> BinaryOperator Ordering()
{
    // The relation is a template argument and not a capture, so each relation gets a function of
    // its own that needs no state.
    return [](const ObjectPtr& a, const ObjectPtr& b, const Settings& settings)
    {
        return WrapComp([](Int x, Int y) { return Relation<Int>()(x, y); },
                        [](Float x, Float y) { return Relation<Float>()(x, y); },
                        [](const std::string& x, const std::string& y)
                        { return Relation<std::string>()(x, y); },
                        a, b, settings);
    };
}

// The comparisons of `comp`: priority 3, left-associative.
struct ComparisonRow
{
    const char* name;
    const char* keyword;
    BinaryOperator function;
};

} // namespace

// Registers both halves of a two-operand operator. The command also gets what IntOperationOf gives
// for the same function, so the two arguments must stay in step.
void AddBinaryOperator(Parser& parser, const ReflectedPtr& object, const IdentifierPtr& path,
                       const util::String& name, const util::String& keyword,
                       BinaryOperator function, int priority, int associativity)
{
    AddConstant(*object, name, new NativeBinaryCommand(function, IntOperationOf(function)));
    AddOperator(parser, path, name, {"", keyword, ""}, priority, associativity);
}

// Priority 3 is also that of "+", "-" and "++", so priority alone does not rank a comparison
// against a sum beside it.
void AddComparison(Parser& parser, const ReflectedPtr& object, const IdentifierPtr& path,
                   const util::String& name, const util::String& keyword, BinaryOperator function)
{
    AddBinaryOperator(parser, object, path, name, keyword, function, 3, 0);
}

// Declares no operator: the function is reached by its name alone.
void AddMathFunction(const ReflectedPtr& object, const util::String& name, Float (*function)(Float))
{
    AddConstant(*object, name,
                new IntrinsicCmd1([function](const ObjectPtr& x, const Settings&)
                                  { return ApplyRealFunction(function, x); }));
}

// The null path makes the operator look up a plain name, so the variable belongs in a scope that
// such lookups reach, as the root is. Three of the five keywords are empty, hence three operands.
// Grouping from the right reads `a ? b : c ? d : e` as `a ? b : (c ? d : e)`.
void RegisterIfThenElse(Parser& parser, const ReflectedPtr& scope)
{
    AddConstant(*scope, "if_then_else", new IfThenElseCommand());
    AddOperator(parser, IdentifierPtr(), "if_then_else", {"", "?", "", ":", ""}, 1, 1);
}

void RegisterPosivate(Parser& parser, const ReflectedPtr& object, const IdentifierPtr& path)
{
    RegisterPrefix(parser, object, path, kPosivate);
}

void RegisterNegate(Parser& parser, const ReflectedPtr& object, const IdentifierPtr& path)
{
    RegisterPrefix(parser, object, path, kNegate);
}

void RegisterBoolNegate(Parser& parser, const ReflectedPtr& object, const IdentifierPtr& path)
{
    RegisterPrefix(parser, object, path, kBoolNegate);
}

void RegisterIntrinsics(Parser& parser)
{
    const ReflectedPtr root = parser.GetRootScope();
    const ReflectedPtr math(new Reflected("unnamed", util::WeakPtr<ClassObject>()));
    root->AddVariable(VariablePtr(new Variable("math", math, false)));
    // Has to repeat the name of the variable just added to the root, since the operators of `math`
    // find their functions through it.
    const IdentifierPtr mathPath(new Identifier(ExpressionPtr(), "math"));

    for (const BinaryOperatorRow& row : kMathOperators)
        AddBinaryOperator(parser, math, mathPath, row.name, row.keyword, row.function, row.priority,
                          row.associativity);
    for (const PrefixOperatorRow* row : {&kBoolNegate, &kNegate, &kPosivate})
        RegisterPrefix(parser, math, mathPath, *row);
    for (const auto& row : kRealFunctions)
        AddMathFunction(math, row.name, row.function);
    for (const auto& row : kColorConverters)
        AddColorConverter(math, row.name, row.conversion);
    // A command of no arguments and not a stored number: each call makes a new value.
    ClassObject::AddCmd(*math, "pi", [] { return ObjectPtr(new Value<float>(PI())); });

    const ReflectedPtr comp(new Reflected("unnamed", util::WeakPtr<ClassObject>()));
    math->AddVariable(VariablePtr(new Variable("comp", comp, false)));
    // The owner part comes from `math` itself, asked for once `math` is in the root scope; "comp"
    // matches the variable added above.
    const IdentifierPtr compPath(new Identifier(math->GetFullName(), "comp"));
    // Equality has functions of its own, while the four orderings are made from the standard
    // relations by Ordering.
    const ComparisonRow comparisons[] = {
        {"l", "<", Ordering<std::less>()},
        {"le", "<=", Ordering<std::less_equal>()},
        {"g", ">", Ordering<std::greater>()},
        {"ge", ">=", Ordering<std::greater_equal>()},
        {"eq", "==", Equals},
        {"ne", "!=", NotEquals},
    };
    for (const ComparisonRow& row : comparisons)
        AddComparison(parser, comp, compPath, row.name, row.keyword, row.function);

    RegisterIfThenElse(parser, root);
}

} // namespace script
