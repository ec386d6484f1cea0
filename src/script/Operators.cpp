/*
 * Computes the script's arithmetic, comparison, logic and choice operators on shared values. An
 * arithmetic operator passes its table entry to one routine, which tries numbers and lists in a
 * fixed order; for lists, the operator is called again on the elements, so nested lists work to
 * any shape. Comparisons and choices first replace a function of no arguments by its result, while
 * arithmetic and logic take their operands as they are. Results are new values, except that a
 * choice hands on the chosen branch, and operands of unsuitable kinds end in a ScriptException.
 * The file keeps no changing state.
 */
#include "script/Operators.h"

#include "script/ValueConversions.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>

namespace script
{

namespace
{

// The pointer leads into the object, so the handle must outlive its use. A null handle or another
// kind gives null; nothing is converted, so an integer is not found as a float.
template <class T> const T* As(const ObjectPtr& object)
{
    const Value<T>* value = ObjectCast<const Value<T>>(object.Get());
    return value ? &value->GetValue() : nullptr;
}

const List* AsList(const ObjectPtr& object)
{
    return ObjectCast<const List>(object.Get());
}

util::String Text(const ObjectPtr& object)
{
    return object ? object->ToString() : util::String("null");
}

ObjectPtr NewInt(Int value)
{
    return ObjectPtr(new Value<int>(value));
}

ObjectPtr NewReal(Float value)
{
    return ObjectPtr(new Value<float>(value));
}

ObjectPtr NewBool(bool value)
{
    return ObjectPtr(new Value<bool>(value));
}

// Never returning is what lets ApplyArithmetic end without a return statement.
[[noreturn]] void Fail(const util::String& function, const ObjectPtr& a, const ObjectPtr& b)
{
    THROW(ScriptException, "Failed: " + function + "(" + Text(a) + ", " + Text(b) + ")");
}

// Integer arithmetic wraps modulo 2^32: computed unsigned, where overflow is defined.
Int AddInt(Int a, Int b)
{
    // 2147483647 + 1 gives -2147483648 here, where signed addition would be undefined.
    return Int(uint32_t(a) + uint32_t(b));
}

Int SubtractInt(Int a, Int b)
{
    return Int(uint32_t(a) - uint32_t(b));
}

Int MultiplyInt(Int a, Int b)
{
    return Int(uint32_t(a) * uint32_t(b));
}

Float AddReal(Float a, Float b)
{
    return a + b;
}

Float SubtractReal(Float a, Float b)
{
    return a - b;
}

Float MultiplyReal(Float a, Float b)
{
    return a * b;
}

Float DivideReal(Float a, Float b)
{
    return a / b;
}

Float ModReal(Float a, Float b)
{
    return std::fmod(a, b);
}

// An arithmetic operator: its name in messages, how it computes numbers, and which
// list-with-number forms it takes element by element.
struct Arithmetic
{
    const char* name;
    IntOperation intOperation;
    RealOperation realOperation;
    // The operator's own function: list forms call it for each pair of elements, and
    // IntOperationOf recognises the operator by it.
    BinaryOperator self;
    bool listWithNumber;
    // Only for an operator whose operands may change places, since the list form passes the
    // element first.
    bool numberWithList;
};

// Multiply takes [1, 2] * 3 and 3 * [1, 2]; divide and mod take only the list on the left; add and
// subtract take neither form, so a list plus a number throws.
const Arithmetic kAdd = {"add", AddInt, AddReal, Add, false, false};
const Arithmetic kSubtract = {"subtract", SubtractInt, SubtractReal, Subtract, false, false};
const Arithmetic kMultiply = {"multiply", MultiplyInt, MultiplyReal, Multiply, true, true};
const Arithmetic kDivide = {"divide", DivInt, DivideReal, Divide, true, false};
const Arithmetic kMod = {"mod", ModInt, ModReal, Mod, true, false};

// The list-with-number forms, then the number rule, then lists of equal size, then failure.
ObjectPtr ApplyArithmetic(const Arithmetic& op, const ObjectPtr& a, const ObjectPtr& b,
                          const Settings& settings)
{
    // Two integers, the common case, which none of the list forms takes.
    if (const int* x = As<int>(a))
        if (const int* y = As<int>(b))
            return NewInt(op.intOperation(*x, *y));
    const bool aList = AsList(a) != nullptr;
    const bool bList = AsList(b) != nullptr;
    // The other operand is only known to be no list; each element's call decides whether it fits.
    // [4, 6] / 2 becomes Divide(4, 2) and Divide(6, 2), so [2, 3].
    if (op.listWithNumber && aList && !bList)
        return ListScalarRecurse(a, b, op.self, settings);
    if (op.numberWithList && !aList && bList)
        return ListScalarRecurse(b, a, op.self, settings);
    // Null means the left operand is no number, so the list rule gets its turn. A number on the
    // left either gives a result or throws.
    if (const ObjectPtr result = NumFun(a, b, op.intOperation, op.realOperation, op.name, settings))
        return result;
    // An empty list is still a non-null result, so [] + [] ends here with [].
    if (const ObjectPtr result = ListRecurse(a, b, op.self, op.name, settings))
        return result;
    util::String function = op.name;
    // The cast matters because toupper is undefined for negative char values. The message then
    // reads "Add" for "add".
    function[0] = char(std::toupper(static_cast<unsigned char>(function[0])));
    Fail(function, a, b);
}

// "&&" and "||".
ObjectPtr Logic(const ObjectPtr& a, const ObjectPtr& b, bool isAnd, BinaryOperator self,
                const Settings& settings)
{
    // Both operands arrive as values, so nothing is skipped: false with an integer fails even
    // though false alone would settle "and".
    const util::String name = isAnd ? "and" : "or";
    const bool aList = AsList(a) != nullptr;
    const bool bList = AsList(b) != nullptr;
    if (!aList && !bList)
    {
        const bool* x = As<bool>(a);
        const bool* y = As<bool>(b);
        if (!x || !y)
            Fail(name, a, b);
        return NewBool(isAnd ? (*x && *y) : (*x || *y));
    }
    if (aList && bList)
        return ListRecurse(a, b, self, name, settings);
    // The list goes first whichever side it was on; "and" and "or" give the same truth value
    // either way.
    return aList ? ListScalarRecurse(a, b, self, settings)
                 : ListScalarRecurse(b, a, self, settings);
}

} // namespace

Int DivInt(Int a, Int b)
{
    if (b == 0)
        THROW(ScriptException, "Division by zero");
    // The true quotient 2^31 does not fit; it wraps like every other integer result.
    if (a == INT_MIN && b == -1)
        return INT_MIN;
    // Rounds toward zero: -7 / 2 is -3, and ModInt gives the matching remainder -1.
    return a / b;
}

Int ModInt(Int a, Int b)
{
    if (b == 0)
        THROW(ScriptException, "Modulus by zero");
    // Every remainder by -1 is 0, and INT_MIN % -1 would be undefined in C++.
    if (b == -1)
        return 0;
    return a % b;
}

// The left operand picks the rule: two integers stay an integer, and an integer with a float is
// computed as floats, so 1 + 0.5 is 1.5. The result is null only when the left operand is no
// number.
ObjectPtr NumFun(const ObjectPtr& a, const ObjectPtr& b, IntOperation intOperation,
                 RealOperation realOperation, const util::String& name, const Settings&)
{
    if (const int* x = As<int>(a))
    {
        if (const int* y = As<int>(b))
            return NewInt(intOperation(*x, *y));
        if (const float* y = As<float>(b))
            return NewReal(realOperation(Float(*x), *y));
        THROW(ScriptException, "Cannot " + name + " an int and a non-number");
    }
    // The right operand goes through the general conversion here, instead of the kind checks used
    // for an integer on the left.
    if (const float* x = As<float>(a))
        return NewReal(realOperation(*x, ObjectToValue<float>(b)));
    return ObjectPtr();
}

// Null when the left operand is no list, so the caller can try something else; once it is one, a
// right operand that is no list or has another size throws.
ObjectPtr ListRecurse(const ObjectPtr& a, const ObjectPtr& b, BinaryOperator op,
                      const util::String& name, const Settings& settings)
{
    const List* x = AsList(a);
    if (!x)
        return ObjectPtr();
    const List* y = AsList(b);
    if (!y)
        THROW(ScriptException, "Cannot " + name + " list and no-list");
    const ObjectList& left = x->GetElements();
    const ObjectList& right = y->GetElements();
    if (left.size() != right.size())
        THROW(ScriptException, "Cannot " + name + " lists of different size");
    // Held across the element calls, which come back here for nested lists.
    const ValueNestingGuard nesting;
    ListPtr result(new List());
    ObjectList& elements = result->GetElements();
    elements.reserve(left.size());
    for (size_t i = 0; i < left.size(); ++i)
        elements.push_back(op(left[i], right[i], settings));
    return result;
}

// The caller must have checked that the first operand is a list. Each element becomes the left
// operand and the value the right; a nested list recurses through the operator, so [[1, 2], 3] * 2
// gives [[2, 4], 6].
ObjectPtr ListScalarRecurse(const ObjectPtr& list, const ObjectPtr& value, BinaryOperator op,
                            const Settings& settings)
{
    const List* x = AsList(list);
    CODE_ASSERT(x);
    const ValueNestingGuard nesting;
    ListPtr result(new List());
    ObjectList& elements = result->GetElements();
    elements.reserve(x->GetElements().size());
    for (const ObjectPtr& element : x->GetElements())
        elements.push_back(op(element, value, settings));
    return result;
}

ObjectPtr Add(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings)
{
    // Text on either side wins over numbers and lists: 1 + "2" is "12", and a list added to a text
    // is appended as its text.
    if (const std::string* x = As<std::string>(a))
        return ObjectPtr(new Value<std::string>(*x + Text(b)));
    if (const std::string* y = As<std::string>(b))
        return ObjectPtr(new Value<std::string>(Text(a) + *y));
    return ApplyArithmetic(kAdd, a, b, settings);
}

// Compares function addresses with the table; an operator without an entry, such as Pow, gives
// null.
IntOperation IntOperationOf(BinaryOperator function)
{
    for (const Arithmetic* op : {&kAdd, &kSubtract, &kMultiply, &kDivide, &kMod})
        if (op->self == function)
            return op->intOperation;
    return nullptr;
}

ObjectPtr Subtract(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings)
{
    return ApplyArithmetic(kSubtract, a, b, settings);
}

ObjectPtr Multiply(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings)
{
    return ApplyArithmetic(kMultiply, a, b, settings);
}

ObjectPtr Divide(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings)
{
    return ApplyArithmetic(kDivide, a, b, settings);
}

ObjectPtr Mod(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings)
{
    return ApplyArithmetic(kMod, a, b, settings);
}

// Computes in double and narrows at the end, so the result is a float even for two integers.
ObjectPtr Pow(const ObjectPtr& a, const ObjectPtr& b, const Settings&)
{
    const double base = ObjectToValue<double>(a);
    const double exponent = ObjectToValue<double>(b);
    return NewReal(Float(std::pow(base, exponent)));
}

ObjectPtr ListAdder(const ObjectPtr& a, const ObjectPtr& b, const Settings&)
{
    const List* x = AsList(a);
    const List* y = AsList(b);
    if (!x || !y)
        THROW(ScriptException, "++ only add lists");
    ListPtr result(new List());
    ObjectList& elements = result->GetElements();
    elements.reserve(x->GetElements().size() + y->GetElements().size());
    // Copies handles, so the new list shares its elements with the operands, whose own lists stay
    // unchanged.
    elements.insert(elements.end(), x->GetElements().begin(), x->GetElements().end());
    elements.insert(elements.end(), y->GetElements().begin(), y->GetElements().end());
    return result;
}

ObjectPtr And(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings)
{
    return Logic(a, b, true, And, settings);
}

ObjectPtr Or(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings)
{
    return Logic(a, b, false, Or, settings);
}

// The tests supply the comparison, this routine the choice among them. Texts compare only with
// texts and numbers with numbers; truth values, lists and nulls throw.
ObjectPtr WrapComp(IntTest intTest, RealTest realTest, StringTest stringTest, const ObjectPtr& a,
                   const ObjectPtr& b, const Settings& settings)
{
    // Two integers, the common case, without the copies that calling functions would need.
    if (const int* i = As<int>(a))
        if (const int* j = As<int>(b))
            return NewBool(intTest(*i, *j));
    // These handles keep a function's result alive while the pointers below lead into it.
    const ObjectPtr x = EvaluateIfFunction(a, settings);
    const ObjectPtr y = EvaluateIfFunction(b, settings);
    if (const std::string* s = As<std::string>(x))
        if (const std::string* t = As<std::string>(y))
            return NewBool(stringTest(*s, *t));
    if (const int* i = As<int>(x))
    {
        if (const int* j = As<int>(y))
            return NewBool(intTest(*i, *j));
        // The integer is rounded to a float first, so 16777217 compares as equal to 16777216.0.
        if (const float* g = As<float>(y))
            return NewBool(realTest(Float(*i), *g));
    }
    if (const float* f = As<float>(x))
    {
        if (const float* g = As<float>(y))
            return NewBool(realTest(*f, *g));
        if (const int* j = As<int>(y))
            return NewBool(realTest(*f, Float(*j)));
    }
    THROW(ScriptException, "Incompatible types");
}

ObjectPtr Equals(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings)
{
    const ObjectPtr x = EvaluateIfFunction(a, settings);
    const ObjectPtr y = EvaluateIfFunction(b, settings);
    const List* left = AsList(x);
    const List* right = AsList(y);
    if (left && right)
    {
        // Lists of different lengths throw instead of being unequal, and so does a list against a
        // non-list, in WrapComp.
        if (left->GetElements().size() != right->GetElements().size())
            THROW(ScriptException, "Incompatible list lengths");
        const ValueNestingGuard nesting;
        for (size_t i = 0; i < left->GetElements().size(); ++i)
        {
            const ObjectPtr same =
                Equals(left->GetElements()[i], right->GetElements()[i], settings);
            // Equals returns a truth value or throws, so the pointer is never null. The first
            // difference ends the loop, and later pairs that could not be compared go unnoticed.
            if (!*As<bool>(same))
                return NewBool(false);
        }
        return NewBool(true);
    }
    return WrapComp([](Int i, Int j) { return i == j; }, [](Float f, Float g) { return f == g; },
                    [](const std::string& s, const std::string& t) { return s == t; }, x, y,
                    settings);
}

ObjectPtr NotEquals(const ObjectPtr& a, const ObjectPtr& b, const Settings& settings)
{
    // The temporary result lives until the end of the full expression, so reading through the
    // pointer is valid.
    return NewBool(!*As<bool>(Equals(a, b, settings)));
}

ObjectPtr IfThenElse(const ObjectPtr& c, const ObjectPtr& x, const ObjectPtr& y,
                     const Settings& settings)
{
    // Only the chosen branch is evaluated; a function in the other one is never called.
    return EvaluateIfFunction(ChoosesFirstBranch(c, settings) ? x : y, settings);
}

bool ChoosesFirstBranch(const ObjectPtr& c, const Settings& settings)
{
    // A truth value, the common condition, is its own choice.
    if (const bool* choice = As<bool>(c))
        return *choice;
    const ObjectPtr condition = EvaluateIfFunction(c, settings);
    const bool* choice = As<bool>(condition);
    if (!choice)
        THROW(ScriptException, "Expected boolean, got " + Text(condition));
    return *choice;
}

IfThenElseCommand::IfThenElseCommand() : IntrinsicCmd3(IfThenElse)
{
    // Lets callers tell this command from other built-ins of three arguments by its kind bit.
    AddKind(KIND_IF_THEN_ELSE);
}

ObjectPtr Posivator(const ObjectPtr& x)
{
    if (const float* f = As<float>(x))
        return NewReal(*f);
    if (const int* i = As<int>(x))
        return NewInt(*i);
    THROW(ScriptException, "Cannot posivate " + Text(x));
}

ObjectPtr Negator(const ObjectPtr& x)
{
    if (const float* f = As<float>(x))
        return NewReal(-*f);
    // Subtracting unsigned keeps INT_MIN defined: its negation wraps back to INT_MIN.
    if (const int* i = As<int>(x))
        return NewInt(Int(0u - uint32_t(*i)));
    THROW(ScriptException, "Cannot negate " + Text(x));
}

UnaryFunction WrapBoolFunction(bool (*f)(bool))
{
    // The function pointer is captured by value, so the callable may outlive this call.
    return [f](const ObjectPtr& x, const Settings&) -> ObjectPtr
    { return NewBool(f(ObjectToValue<bool>(x))); };
}

} // namespace script
