#include "script/Intrinsics.h"

#include "script/Infix.h"
#include "script/MathLibrary.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "util/Color.h"

#include <cmath>

namespace script
{

namespace
{

void AddConstant(ClassObject& object, const util::String& name, AbstractFunction* function)
{
    object.AddVariable(VariablePtr(new Variable(name, ObjectPtr(function), true)));
}

void AddOperator(Parser& parser, const IdentifierPtr& path, const util::String& name,
                 const util::StringList& keywords, int priority, int associativity)
{
    const ExpressionPtr function(new Identifier(path, name));
    parser.AddInfix(InfixPtr(new Infix(double(priority), associativity, keywords, function)));
}

// The prefix operators: priority 5, right-associative.
void RegisterPrefix(Parser& parser, const ReflectedPtr& object, const IdentifierPtr& path,
                    const util::String& name, const util::String& keyword,
                    const UnaryFunction& function)
{
    AddConstant(*object, name, new IntrinsicCmd1(function));
    AddOperator(parser, path, name, {keyword, ""}, 5, 1);
}

void AddColorConverter(const ReflectedPtr& object, const util::String& name,
                       ColorConversion conversion)
{
    ClassObject::AddCmd1(*object, name,
                         [conversion, name](const ObjectPtr& color, const Settings& settings)
                         { return ColorConverter(color, settings, conversion, name); });
}

template <class T> bool Less(T a, T b)
{
    return a < b;
}
template <class T> bool LessOrEqual(T a, T b)
{
    return a <= b;
}
template <class T> bool Greater(T a, T b)
{
    return a > b;
}
template <class T> bool GreaterOrEqual(T a, T b)
{
    return a >= b;
}
template <class T> bool LessText(const T& a, const T& b)
{
    return a < b;
}
template <class T> bool LessOrEqualText(const T& a, const T& b)
{
    return a <= b;
}
template <class T> bool GreaterText(const T& a, const T& b)
{
    return a > b;
}
template <class T> bool GreaterOrEqualText(const T& a, const T& b)
{
    return a >= b;
}

BinaryFunction Comparison(IntTest intTest, RealTest realTest, StringTest stringTest)
{
    return [intTest, realTest, stringTest](const ObjectPtr& a, const ObjectPtr& b,
                                           const Settings& settings)
    { return WrapComp(intTest, realTest, stringTest, a, b, settings); };
}

bool Not(bool value)
{
    return !value;
}

Float Sin(Float x)
{
    return std::sin(x);
}
Float Cos(Float x)
{
    return std::cos(x);
}
Float Tan(Float x)
{
    return std::tan(x);
}
Float Asin(Float x)
{
    return std::asin(x);
}
Float Acos(Float x)
{
    return std::acos(x);
}
Float Atan(Float x)
{
    return std::atan(x);
}

math::Vec3 RGB2HSL(const math::Vec3& c)
{
    return util::RGB2HSL(c);
}
math::Vec3 HSL2RGB(const math::Vec3& c)
{
    return util::HSL2RGB(c);
}
math::Vec3 RGB2HSV(const math::Vec3& c)
{
    return util::RGB2HSV(c);
}
math::Vec3 HSV2RGB(const math::Vec3& c)
{
    return util::HSV2RGB(c);
}

} // namespace

void AddBinaryOperator(Parser& parser, const ReflectedPtr& object, const IdentifierPtr& path,
                       const util::String& name, const util::String& keyword,
                       const BinaryFunction& function, int priority, int associativity)
{
    AddConstant(*object, name, new IntrinsicCmd2(function));
    AddOperator(parser, path, name, {"", keyword, ""}, priority, associativity);
}

void AddComparison(Parser& parser, const ReflectedPtr& object, const IdentifierPtr& path,
                   const util::String& name, const util::String& keyword,
                   const BinaryFunction& function)
{
    AddBinaryOperator(parser, object, path, name, keyword, function, 3, 0);
}

void AddMathFunction(const ReflectedPtr& object, const util::String& name, Float (*function)(Float))
{
    AddConstant(*object, name,
                new IntrinsicCmd1([function](const ObjectPtr& x, const Settings&)
                                  { return ApplyRealFunction(function, x); }));
}

void RegisterIfThenElse(Parser& parser, const ReflectedPtr& scope)
{
    AddConstant(*scope, "if_then_else", new IntrinsicCmd3(IfThenElse));
    AddOperator(parser, IdentifierPtr(), "if_then_else", {"", "?", "", ":", ""}, 1, 1);
}

void RegisterPosivate(Parser& parser, const ReflectedPtr& object, const IdentifierPtr& path)
{
    RegisterPrefix(parser, object, path, "posivate", "+",
                   [](const ObjectPtr& x, const Settings&) { return Posivator(x); });
}

void RegisterNegate(Parser& parser, const ReflectedPtr& object, const IdentifierPtr& path)
{
    RegisterPrefix(parser, object, path, "negate", "-",
                   [](const ObjectPtr& x, const Settings&) { return Negator(x); });
}

void RegisterBoolNegate(Parser& parser, const ReflectedPtr& object, const IdentifierPtr& path)
{
    RegisterPrefix(parser, object, path, "boolnegate", "!", WrapBoolFunction(Not));
}

void RegisterIntrinsics(Parser& parser)
{
    const ReflectedPtr root = parser.GetRootScope();
    const ReflectedPtr math(new Reflected("unnamed", util::WeakPtr<ClassObject>()));
    root->AddVariable(VariablePtr(new Variable("math", math, false)));
    const IdentifierPtr mathPath(new Identifier(ExpressionPtr(), "math"));

    AddBinaryOperator(parser, math, mathPath, "add", "+", Add, 3, 0);
    AddBinaryOperator(parser, math, mathPath, "subtract", "-", Subtract, 3, 0);
    AddBinaryOperator(parser, math, mathPath, "multiply", "*", Multiply, 4, 0);
    AddBinaryOperator(parser, math, mathPath, "divide", "/", Divide, 4, 0);
    AddBinaryOperator(parser, math, mathPath, "mod", "%", Mod, 4, 0);
    AddBinaryOperator(parser, math, mathPath, "pow", "^", Pow, 5, 1);
    AddBinaryOperator(parser, math, mathPath, "addlist", "++", ListAdder, 3, 0);
    AddBinaryOperator(parser, math, mathPath, "and", "&&", And, 2, 0);
    AddBinaryOperator(parser, math, mathPath, "or", "||", Or, 1, 0);

    RegisterBoolNegate(parser, math, mathPath);
    RegisterNegate(parser, math, mathPath);
    RegisterPosivate(parser, math, mathPath);

    AddMathFunction(math, "sin", Sin);
    AddMathFunction(math, "cos", Cos);
    AddMathFunction(math, "tan", Tan);
    AddMathFunction(math, "asin", Asin);
    AddMathFunction(math, "acos", Acos);
    AddMathFunction(math, "atan", Atan);

    AddColorConverter(math, "RGB2HSL", RGB2HSL);
    AddColorConverter(math, "HSL2RGB", HSL2RGB);
    AddColorConverter(math, "RGB2HSV", RGB2HSV);
    AddColorConverter(math, "HSV2RGB", HSV2RGB);

    ClassObject::AddCmd(*math, "pi", [] { return ObjectPtr(new Value<float>(PI())); });

    const ReflectedPtr comp(new Reflected("unnamed", util::WeakPtr<ClassObject>()));
    math->AddVariable(VariablePtr(new Variable("comp", comp, false)));
    const IdentifierPtr compPath(new Identifier(math->GetFullName(), "comp"));

    using S = std::string;
    AddComparison(parser, comp, compPath, "l", "<",
                  Comparison(Less<Int>, Less<Float>, LessText<S>));
    AddComparison(parser, comp, compPath, "le",
                  "<=", Comparison(LessOrEqual<Int>, LessOrEqual<Float>, LessOrEqualText<S>));
    AddComparison(parser, comp, compPath, "g", ">",
                  Comparison(Greater<Int>, Greater<Float>, GreaterText<S>));
    AddComparison(parser, comp, compPath, "ge", ">=",
                  Comparison(GreaterOrEqual<Int>, GreaterOrEqual<Float>, GreaterOrEqualText<S>));
    AddComparison(parser, comp, compPath, "eq", "==", Equals);
    AddComparison(parser, comp, compPath, "ne", "!=", NotEquals);

    RegisterIfThenElse(parser, root);
}

} // namespace script
