#pragma once

#include "script/SceneCode.h"
#include "script/Settings.h"
#include "util/Assert.h"
#include "util/FreeList.h"
#include "util/Pointee.h"
#include "util/String.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace script
{

class ClassObject;
class Reflected;
class Expression;
class CodeBlock;
class FunctionDeclaration;
class Object;

using Int = int;
using Float = float;

using ObjectPtr = util::SharedPtr<Object>;
using ObjectList = std::vector<ObjectPtr>;
using ExpressionPtr = util::SharedPtr<Expression>;
using CodeBlockPtr = util::SharedPtr<CodeBlock>;
using FunctionDeclarationPtr = util::SharedPtr<const FunctionDeclaration>;
using ReflectedPtr = util::SharedPtr<Reflected>;
using ClassObjectPtr = util::SharedPtr<ClassObject>;

// The kinds of value as bits. Each class adds its bit in its constructor, so a value carries
// the bits of its class and of every base, and the hot paths tell kinds apart without a
// dynamic cast (ObjectCast).
enum ObjectKind : uint32_t
{
    KIND_BOOL = 1u << 0,
    KIND_INT = 1u << 1,
    KIND_FLOAT = 1u << 2,
    KIND_STRING = 1u << 3,
    KIND_NULL = 1u << 4,
    KIND_BAD = 1u << 5,
    KIND_ABSTRACT_FUNCTION = 1u << 6,
    KIND_LIST = 1u << 7,
    KIND_FUNCTION = 1u << 8,
    KIND_CLASS_OBJECT = 1u << 9,
    KIND_REFLECTED = 1u << 10,
    KIND_CALL_SCOPE = 1u << 11,
    KIND_IF_THEN_ELSE = 1u << 12,
    KIND_NATIVE_BINARY = 1u << 13,
    // A function whose GetArgCount is 0: a name that holds one stands for its result.
    KIND_NO_ARGUMENTS = 1u << 14,
};

// Base of every script value. Values are shared, never copied.
class Object : public util::Pointee
{
public:
    Object();
    ~Object() override;

    bool IsKind(uint32_t kind) const { return (m_kinds & kind) != 0; }

    // The value as a syntax tree; null when it has no code form.
    virtual ExpressionPtr ToExpression() const = 0;
    // Appends the code form of a value that needs no syntax tree to give it (numbers, texts,
    // flags, null and flat lists of them); false, with nothing appended, for any other.
    virtual bool AppendPlainCode(util::String& code) const;
    // The user-visible text.
    virtual util::String ToString() const = 0;
    virtual void SetOwner(util::WeakPtr<ClassObject> owner);

    util::WeakPtr<ClassObject> GetOwner() const;
    ClassObject* GetOwnerPtr() const { return m_owner.Get(); }

protected:
    void AddKind(uint32_t kind) { m_kinds |= kind; }

private:
    // First, where it fills the base's padding.
    uint32_t m_kinds = 0;

protected:
    util::WeakPtr<ClassObject> m_owner;
};

// The kind bit of a class, declared beside the class; 0 for classes without one.
template <class T> struct KindOf
{
    static const uint32_t value = 0;
};
template <class T> struct KindOf<const T> : KindOf<T>
{
};

// The value as a T when it is one (null otherwise), as dynamic_cast tells it; classes with a
// kind bit are told by it.
template <class T, class F> T* ObjectCast(F* object)
{
    if constexpr (KindOf<T>::value == 0)
        return dynamic_cast<T*>(object);
    else
        return object && object->IsKind(KindOf<T>::value) ? static_cast<T*>(object) : nullptr;
}

template <class T, class F> util::SharedPtr<T> ObjectCast(const util::SharedPtr<F>& object)
{
    return util::SharedPtr<T>(ObjectCast<T>(object.Get()));
}

// Base of everything that can be called: lists, script functions and built-in functions.
class AbstractFunction : public Object
{
public:
    AbstractFunction();
    ~AbstractFunction() override;

    virtual ObjectPtr Call(const ObjectList& args, const Settings& settings) = 0;
    // 0 only for classes that add KIND_NO_ARGUMENTS.
    virtual int GetArgCount() const = 0;

protected:
    // Set only on functions made by evaluating a function literal.
    ReflectedPtr m_closure;
};

using AbstractFunctionPtr = util::SharedPtr<AbstractFunction>;
template <> struct KindOf<AbstractFunction>
{
    static const uint32_t value = KIND_ABSTRACT_FUNCTION;
};

template <class T> constexpr uint32_t ValueKind()
{
    if constexpr (std::is_same_v<T, bool>)
        return KIND_BOOL;
    else if constexpr (std::is_same_v<T, int>)
        return KIND_INT;
    else if constexpr (std::is_same_v<T, float>)
        return KIND_FLOAT;
    else if constexpr (std::is_same_v<T, std::string>)
        return KIND_STRING;
    else
        return 0;
}

template <class T> class Value : public Object
{
public:
    explicit Value(const T& value) : m_value(value) { AddKind(ValueKind<T>()); }
    ~Value() override;
    VEXO_FREE_LIST_ALLOCATION(Value)

    const T& GetValue() const { return m_value; }

    // Gives the value in the handle, which the caller owns, the new contents in place of a
    // new value, when nothing else can tell: the handle alone holds it, nothing watches it
    // and no scope owns it. False, and nothing changes, otherwise.
    static bool Overwrite(ObjectPtr& handle, const T& value)
    {
        Object* object = handle.Get();
        if (!object || object->GetRefCount() != 1 || object->HasObservers() ||
            object->GetOwnerPtr() || typeid(*object) != typeid(Value))
            return false;
        static_cast<Value*>(object)->m_value = value;
        return true;
    }

    ExpressionPtr ToExpression() const override;
    bool AppendPlainCode(util::String& code) const override;
    util::String ToString() const override;

private:
    T m_value;
};

template <> util::String Value<bool>::ToString() const;
template <> util::String Value<int>::ToString() const;
template <> util::String Value<float>::ToString() const;
template <> util::String Value<std::string>::ToString() const;

extern template class Value<bool>;
extern template class Value<int>;
extern template class Value<float>;
extern template class Value<std::string>;

template <class T> struct KindOf<Value<T>>
{
    static const uint32_t value = ValueKind<T>();
};

class NullObject : public Object
{
public:
    NullObject() { AddKind(KIND_NULL); }
    ExpressionPtr ToExpression() const override;
    bool AppendPlainCode(util::String& code) const override;
    util::String ToString() const override;
};

template <> struct KindOf<NullObject>
{
    static const uint32_t value = KIND_NULL;
};

// The non-values; none has a code form.
class BadObject : public Object
{
public:
    BadObject() { AddKind(KIND_BAD); }
    ExpressionPtr ToExpression() const override;
};

template <> struct KindOf<BadObject>
{
    static const uint32_t value = KIND_BAD;
};

class ErrorObject : public BadObject
{
public:
    util::String ToString() const override;
};

class Void : public BadObject
{
public:
    util::String ToString() const override;
};

class Unbound : public BadObject
{
public:
    util::String ToString() const override;
};

// Called with one index: an integer or a (nested) list of indices.
class List : public AbstractFunction
{
public:
    List();
    ~List() override;

    ObjectList& GetElements() { return m_elements; }
    const ObjectList& GetElements() const { return m_elements; }

    ExpressionPtr ToExpression() const override;
    // Only a list of numbers, texts, flags and nulls.
    bool AppendPlainCode(util::String& code) const override;
    util::String ToString() const override;
    ObjectPtr Call(const ObjectList& args, const Settings& settings) override;
    int GetArgCount() const override { return 1; }

private:
    ObjectList m_elements;
};

using ListPtr = util::SharedPtr<List>;
template <> struct KindOf<List>
{
    static const uint32_t value = KIND_LIST;
};

// A function written in script, with the scope its literal was evaluated in.
class Function : public AbstractFunction
{
public:
    Function(const ReflectedPtr& closure, const util::StringList& argNames,
             const CodeBlockPtr& body);
    // Made by evaluating the literal, whose argument names and body it shares.
    Function(const ReflectedPtr& closure, const FunctionDeclarationPtr& literal);
    ~Function() override;
    VEXO_FREE_LIST_ALLOCATION(Function)

    const util::StringList& GetArgNames() const;
    const CodeBlockPtr& GetBody() const;
    const ReflectedPtr& GetClosure() const { return m_closure; }
    // For a handler that runs in the scope of the object it serves; the caller puts the old
    // closure back, since a closure that holds its function would never die.
    void SetClosure(const ReflectedPtr& closure);
    // Lets go of the latest call scope as the function's end would, for a caller whose
    // argument leads back to the function's holder.
    void ForgetCallScope();
    const ReflectedPtr& GetCallScope() const { return m_callScope; }

    ExpressionPtr ToExpression() const override;
    util::String ToString() const override;
    ObjectPtr Call(const ObjectList& args, const Settings& settings) override;
    int GetArgCount() const override { return m_argCount; }

    // The call of the function that evaluating the literal (of no arguments) in the closure
    // would make, without making it: nothing can reach that function but its one call, so
    // its latest call scope goes when the call ends, as the function would. A body that leaves
    // its scope alone runs in the closure itself (CallScope::Branch).
    // The caller's tree holds the literal.
    static ObjectPtr CallLiteral(const FunctionDeclaration& literal, const ReflectedPtr& closure,
                                 const Settings& settings);

private:
    // A recycled scope of an earlier call made ready for the arguments; null for none.
    ReflectedPtr TakeSpareScope(const ObjectList& args);
    // Lets go of a call scope: one that would die is kept for a later call if it can be.
    void LetGoOfScope(ReflectedPtr& scope);

    // The argument names and the body; never changed.
    const FunctionDeclarationPtr m_literal;
    const int m_argCount;
    // Set on functions made by scene code: they run as scene code wherever they are called.
    const SceneMarkPtr m_sceneMark;
    ReflectedPtr m_callScope;
    // Scopes of ended calls that no one can reach, as many as calls of the function nested.
    std::vector<ReflectedPtr> m_spareScopes;
};

using FunctionPtr = util::SharedPtr<Function>;
template <> struct KindOf<Function>
{
    static const uint32_t value = KIND_FUNCTION;
};

// Base of the built-in functions; they have no code form.
class AbstractIntrinsic : public AbstractFunction
{
public:
    ExpressionPtr ToExpression() const override;
    util::String ToString() const override;
};

// The callable of a built-in function of N arguments: the arguments in order, then the
// settings; one of no arguments takes nothing.
template <size_t N, class... Args>
struct IntrinsicCallable : IntrinsicCallable<N - 1, const ObjectPtr&, Args...>
{
};
template <class... Args> struct IntrinsicCallable<0, Args...>
{
    using Type = std::function<ObjectPtr(Args..., const Settings&)>;
};
template <> struct IntrinsicCallable<0>
{
    using Type = std::function<ObjectPtr()>;
};

// A built-in function of Arity arguments.
template <size_t Arity> class IntrinsicCommand : public AbstractIntrinsic
{
public:
    using Callable = typename IntrinsicCallable<Arity>::Type;
    explicit IntrinsicCommand(const Callable& callable) : m_callable(callable)
    {
        if constexpr (Arity == 0)
            AddKind(KIND_NO_ARGUMENTS);
    }
    ObjectPtr Call(const ObjectList& args, const Settings& settings) override;
    int GetArgCount() const override { return int(Arity); }

private:
    template <size_t... I>
    ObjectPtr Invoke(const ObjectList& args, const Settings& settings, std::index_sequence<I...>);

    Callable m_callable;
};

using IntrinsicCmd = IntrinsicCommand<0>;
using IntrinsicCmd1 = IntrinsicCommand<1>;
using IntrinsicCmd2 = IntrinsicCommand<2>;
using IntrinsicCmd3 = IntrinsicCommand<3>;

extern template class IntrinsicCommand<0>;
extern template class IntrinsicCommand<1>;
extern template class IntrinsicCommand<2>;
extern template class IntrinsicCommand<3>;

// A function of two script values, as the built-in operators are.
using BinaryOperator = ObjectPtr (*)(const ObjectPtr&, const ObjectPtr&, const Settings&);
// What an arithmetic operator makes of two integers.
using IntOperation = Int (*)(Int, Int);

// A built-in function of two arguments that is a plain function: an operator's call goes
// to the function straight, without the argument list a call through Call needs.
class NativeBinaryCommand : public IntrinsicCmd2
{
public:
    // With the operation the function applies to two integers, if it is an arithmetic one.
    explicit NativeBinaryCommand(BinaryOperator function, IntOperation intOperation = nullptr)
        : IntrinsicCmd2(function), m_function(function), m_intOperation(intOperation)
    {
        AddKind(KIND_NATIVE_BINARY);
    }

    BinaryOperator GetFunction() const { return m_function; }
    IntOperation GetIntOperation() const { return m_intOperation; }

private:
    const BinaryOperator m_function;
    const IntOperation m_intOperation;
};

template <> struct KindOf<NativeBinaryCommand>
{
    static const uint32_t value = KIND_NATIVE_BINARY;
};

// Lets go of the values through one queue that releases them one at a time, so that a value
// nested a million deep (a list in a list, a closure holding a closure) dies without a native
// frame per level. The handles are null afterwards.
void ReleaseIteratively(ObjectPtr* first, size_t count);
// One value. A plain value holds no other, so its death cannot run deep: it goes at once.
inline void ReleaseIteratively(ObjectPtr& value)
{
    if (!value || value->IsKind(KIND_BOOL | KIND_INT | KIND_FLOAT | KIND_STRING | KIND_NULL))
        value.Reset(nullptr);
    else
        ReleaseIteratively(&value, 1);
}

inline bool IsFunctionOfNoArguments(const ObjectPtr& object)
{
    return object && object->IsKind(KIND_NO_ARGUMENTS);
}
// A function of no arguments stands for its result; calling it counts as a nested call.
ObjectPtr CallIfFunctionOfNoArguments(const ObjectPtr& object, const Settings& settings);
// Most values are no functions: those pass without a call, and a value of no other use
// passes on as it is.
inline ObjectPtr EvaluateIfFunction(ObjectPtr object, const Settings& settings)
{
    if (!IsFunctionOfNoArguments(object))
        return object;
    return CallIfFunctionOfNoArguments(object, settings);
}

// A cast that throws a ScriptException with the message when it fails.
template <class T, class F>
util::SharedPtr<T> ThrowCast(const util::SharedPtr<F>& from, const util::String& message)
{
    util::SharedPtr<T> result = ObjectCast<T>(from);
    if (!result)
        THROW(ScriptException, message);
    return result;
}

} // namespace script
