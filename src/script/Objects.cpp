#include "script/Objects.h"

#include "script/CallScope.h"
#include "script/ClassObject.h"
#include "script/Expressions.h"
#include "script/Reflected.h"
#include "script/UserValues.h"
#include "script/Variable.h"
#include "util/LexCast.h"
#include "util/Profiler.h"

namespace script
{

Object::Object() = default;

Object::~Object() = default;

void Object::SetOwner(util::WeakPtr<ClassObject> owner)
{
    m_owner = owner.Get();
}

util::WeakPtr<ClassObject> Object::GetOwner() const
{
    return m_owner;
}

bool Object::AppendPlainCode(util::String&) const
{
    return false;
}

namespace
{

// Never destroyed: values may be released while the program's statics are torn down.
std::vector<ObjectPtr>& PendingReleases()
{
    static std::vector<ObjectPtr>* const s_pending = new std::vector<ObjectPtr>();
    return *s_pending;
}

bool s_releasing = false;
// Releases nested within each other, as far as they run on the native stack.
int s_directDepth = 0;
const int kMaxDirectDepth = 64;

// A function that stays may be left held only by the call scope it was made in; other values
// that stay only lose the hold.
void ReleaseHeldElsewhere(ObjectPtr& value)
{
    const Function* function = ObjectCast<const Function>(value.Get());
    if (!function)
    {
        value.Reset(nullptr);
        return;
    }
    ReflectedPtr closure = function->GetClosure();
    value.Reset(nullptr);
    CallScope::Release(closure);
}

} // namespace

// Shallow values die on the native stack as usual; past a small depth, what dies queues what
// it held, and the first release that queued drains the queue one value at a time.
void ReleaseIteratively(ObjectPtr* first, size_t count)
{
    if (!s_releasing && s_directDepth < kMaxDirectDepth)
    {
        ++s_directDepth;
        for (size_t i = 0; i < count; ++i)
        {
            if (first[i] && first[i]->GetRefCount() > 1)
                ReleaseHeldElsewhere(first[i]);
            else
                first[i].Reset(nullptr);
        }
        --s_directDepth;
        return;
    }
    std::vector<ObjectPtr>& pending = PendingReleases();
    for (size_t i = 0; i < count; ++i)
    {
        if (!first[i])
            continue;
        if (first[i]->GetRefCount() > 1)
        {
            ReleaseHeldElsewhere(first[i]);
            continue;
        }
        pending.push_back(first[i]);
        first[i].Reset(nullptr);
    }
    if (s_releasing)
        return;
    s_releasing = true;
    while (!pending.empty())
    {
        ObjectPtr last = pending.back();
        pending.pop_back();
        last.Reset(nullptr);
    }
    s_releasing = false;
}

AbstractFunction::AbstractFunction()
{
    AddKind(KIND_ABSTRACT_FUNCTION);
}

AbstractFunction::~AbstractFunction()
{
    CallScope::Release(m_closure);
}

template <class T> Value<T>::~Value() = default;

template <class T> ExpressionPtr Value<T>::ToExpression() const
{
    return ExpressionPtr(new Literal<T>(m_value));
}

template <class T> bool Value<T>::AppendPlainCode(util::String& code) const
{
    Literal<T>::AppendCodeOf(code, m_value);
    return true;
}

template <> util::String Value<bool>::ToString() const
{
    return m_value ? "true" : "false";
}

template <> util::String Value<int>::ToString() const
{
    return util::ToString(m_value);
}

template <> util::String Value<float>::ToString() const
{
    return util::ToString(m_value);
}

template <> util::String Value<std::string>::ToString() const
{
    return m_value;
}

template class Value<bool>;
template class Value<int>;
template class Value<float>;
template class Value<std::string>;

ExpressionPtr NullObject::ToExpression() const
{
    return ExpressionPtr(new NullLiteral());
}

bool NullObject::AppendPlainCode(util::String& code) const
{
    code += "null";
    return true;
}

util::String NullObject::ToString() const
{
    return "null";
}

ExpressionPtr BadObject::ToExpression() const
{
    return ExpressionPtr();
}

util::String ErrorObject::ToString() const
{
    return "error";
}

util::String Void::ToString() const
{
    return "void";
}

util::String Unbound::ToString() const
{
    return "unbound";
}

List::List()
{
    AddKind(KIND_LIST);
}

List::~List()
{
    ReleaseIteratively(m_elements.data(), m_elements.size());
}

// A class object has no code form that reads back inside a list, so it is left out.
ExpressionPtr List::ToExpression() const
{
    const ValueNestingGuard nesting;
    util::SharedPtr<ListDeclaration> declaration(new ListDeclaration());
    for (const ObjectPtr& element : m_elements)
    {
        if (ObjectCast<const ClassObject>(element.Get()))
        {
            logging::Log(logging::LOG_WARNING,
                         "List element " + element->ToString() + " has no code form; left out");
            continue;
        }
        declaration->AddStatement(element ? element->ToExpression() : ExpressionPtr());
    }
    return declaration;
}

// The elements are checked first, so that a list with any other element is written by its
// tree, which reports what it leaves out.
bool List::AppendPlainCode(util::String& code) const
{
    for (const ObjectPtr& element : m_elements)
        if (!element ||
            !element->IsKind(KIND_BOOL | KIND_INT | KIND_FLOAT | KIND_STRING | KIND_NULL))
            return false;
    code += '[';
    const util::String separator = ", ";
    ItemJoiner joiner(code, separator);
    for (const ObjectPtr& element : m_elements)
    {
        const size_t start = code.size();
        element->AppendPlainCode(code);
        joiner.EndItem(start);
    }
    joiner.Finish();
    code += ']';
    return true;
}

// A null element (a native command may return one) shows as null.
util::String List::ToString() const
{
    const ValueNestingGuard nesting;
    util::String text = "[";
    for (size_t i = 0; i < m_elements.size(); ++i)
    {
        if (i > 0)
            text += ", ";
        text += m_elements[i] ? m_elements[i]->ToString() : util::String("null");
    }
    return text + "]";
}

ObjectPtr List::Call(const ObjectList& args, const Settings& settings)
{
    const util::ProfileScope profile("List::Call");
    if (args.size() != 1)
        THROW(ScriptException, "Wrong number of arguments to list index");
    const ObjectPtr& index = args[0];
    if (const Value<int>* position = ObjectCast<const Value<int>>(index.Get()))
    {
        const int i = position->GetValue();
        if (i < 0 || size_t(i) >= m_elements.size())
            THROW(ScriptException, "List index out of bounds");
        return m_elements[size_t(i)];
    }
    if (const List* indices = ObjectCast<const List>(index.Get()))
    {
        const ValueNestingGuard nesting;
        ListPtr result(new List());
        result->m_elements.reserve(indices->m_elements.size());
        for (const ObjectPtr& element : indices->m_elements)
            result->m_elements.push_back(Call(ObjectList{element}, settings));
        return result;
    }
    THROW(ScriptException, "Bad index in list: " + (index ? index->ToString() : util::String()));
}

Function::Function(const ReflectedPtr& closure, const util::StringList& argNames,
                   const CodeBlockPtr& body)
    : Function(closure, FunctionDeclarationPtr(new FunctionDeclaration(argNames, body)))
{
}

Function::Function(const ReflectedPtr& closure, const FunctionDeclarationPtr& literal)
    : m_literal(literal), m_argCount(int(literal->GetArgNames().size())),
      m_sceneMark(SceneCode::GetMark())
{
    AddKind(KIND_FUNCTION);
    if (m_argCount == 0)
        AddKind(KIND_NO_ARGUMENTS);
    m_closure = closure;
}

Function::~Function()
{
    CallScope::Release(m_callScope);
}

const util::StringList& Function::GetArgNames() const
{
    return m_literal->GetArgNames();
}

const CodeBlockPtr& Function::GetBody() const
{
    return m_literal->GetBody();
}

// A function a scene made would lose its mark in the text; the configuration leaves it out.
ExpressionPtr Function::ToExpression() const
{
    if (m_sceneMark && UserValuesOnly::IsActive())
        return ExpressionPtr();
    return ExpressionPtr(new FunctionDeclaration(GetArgNames(), GetBody()));
}

util::String Function::ToString() const
{
    ExpressionPtr expression = ToExpression();
    return expression->ToCode();
}

namespace
{
// One label, so that both kinds of call count in the same profiler node.
const char* const kCallLabel = "Function::Call";
} // namespace

void Function::SetClosure(const ReflectedPtr& closure)
{
    m_closure = closure;
}

void Function::ForgetCallScope()
{
    CallScope::Release(m_callScope);
}

namespace
{
// Recursion deeper than the call depth allows cannot happen; scopes past it are let go.
const size_t kMaxSpareScopes = 64;
} // namespace

// The latest scope first, which the function alone holds: a function called again and again
// keeps the one scope it kept before.
ReflectedPtr Function::TakeSpareScope(const ObjectList& args)
{
    for (const ObjectPtr& arg : args)
        if (!arg)
            return ReflectedPtr();
    ReflectedPtr scope;
    if (m_callScope && static_cast<CallScope&>(*m_callScope).Recycle())
        scope = std::move(m_callScope);
    else if (!m_spareScopes.empty())
    {
        scope = std::move(m_spareScopes.back());
        m_spareScopes.pop_back();
    }
    else
        return scope;
    static_cast<CallScope&>(*scope).Reuse(m_closure.Get(), args);
    return scope;
}

void Function::LetGoOfScope(ReflectedPtr& scope)
{
    if (scope && m_spareScopes.size() < kMaxSpareScopes &&
        static_cast<CallScope&>(*scope).Recycle())
    {
        m_spareScopes.push_back(std::move(scope));
        return;
    }
    CallScope::Release(scope);
}

ObjectPtr Function::Call(const ObjectList& args, const Settings& settings)
{
    const util::ProfileScope profile(kCallLabel);
    if (args.size() != GetArgNames().size())
        THROW(ScriptException, "Wrong number of arguments to function");
    const SceneCode::Scope scene(m_sceneMark);
    // Held here: a recursive call replaces the latest call scope while this one still runs.
    // A call scope whose last outside hold goes is looked over for cycles; the latest stays
    // held by the function until the next call or the function's end.
    struct Hold
    {
        Function& function;
        ReflectedPtr scope;
        ~Hold()
        {
            static_cast<CallScope&>(*scope).SetRunning(false);
            if (function.m_callScope == scope)
                scope.Reset(nullptr);
            else
                function.LetGoOfScope(scope);
        }
    };
    ReflectedPtr taken = TakeSpareScope(args);
    const bool reused = bool(taken);
    if (!reused)
        taken = ReflectedPtr(new CallScope(m_literal, m_closure.Get()));
    Hold hold{*this, std::move(taken)};
    CallScope& scope = static_cast<CallScope&>(*hold.scope);
    scope.SetRunning(true);
    ReflectedPtr previous = m_callScope;
    m_callScope = hold.scope;
    LetGoOfScope(previous);
    if (!reused)
        scope.AddParameters(args);
    return GetBody()->Evaluate(hold.scope, settings);
}

// The scene mark in force is the one the function would carry, so the scene scope is left
// out; the scope is let go after the profiler's node ends, where the function's end would.
ObjectPtr Function::CallLiteral(const FunctionDeclaration& literal, const ReflectedPtr& closure,
                                const Settings& settings)
{
    if (closure && literal.BodyLeavesScopeAlone())
    {
        const util::ProfileScope profile(kCallLabel);
        const CallScope::Branch branch(closure.Get(), &literal);
        return literal.GetBody()->Evaluate(closure, settings);
    }
    struct Hold
    {
        ReflectedPtr scope;
        ~Hold()
        {
            if (scope)
                static_cast<CallScope&>(*scope).SetRunning(false);
            CallScope::Release(scope);
        }
    } hold;
    const util::ProfileScope profile(kCallLabel);
    hold.scope = ReflectedPtr(new CallScope(FunctionDeclarationPtr(&literal), closure.Get()));
    static_cast<CallScope&>(*hold.scope).SetRunning(true);
    return literal.GetBody()->Evaluate(hold.scope, settings);
}

ExpressionPtr AbstractIntrinsic::ToExpression() const
{
    return ExpressionPtr();
}

util::String AbstractIntrinsic::ToString() const
{
    return "intrinsic function";
}

namespace
{
// The assertion texts name the count itself, as a hand-written assertion per arity would.
const char* const kArgCountAssertions[] = {"args.size() == 0", "args.size() == 1",
                                           "args.size() == 2", "args.size() == 3"};
} // namespace

template <size_t Arity>
ObjectPtr IntrinsicCommand<Arity>::Call(const ObjectList& args, const Settings& settings)
{
    static_assert(Arity < sizeof(kArgCountAssertions) / sizeof(kArgCountAssertions[0]));
    if (args.size() != Arity)
        ::AssertionFailed(kArgCountAssertions[Arity], true, true, __PRETTY_FUNCTION__, __FILE__,
                          __LINE__);
    return Invoke(args, settings, std::make_index_sequence<Arity>());
}

template <size_t Arity>
template <size_t... I>
ObjectPtr IntrinsicCommand<Arity>::Invoke([[maybe_unused]] const ObjectList& args,
                                          [[maybe_unused]] const Settings& settings,
                                          std::index_sequence<I...>)
{
    if constexpr (Arity == 0)
        return m_callable();
    else
        return m_callable(args[I]..., settings);
}

template class IntrinsicCommand<0>;
template class IntrinsicCommand<1>;
template class IntrinsicCommand<2>;
template class IntrinsicCommand<3>;

ObjectPtr CallIfFunctionOfNoArguments(const ObjectPtr& object, const Settings& settings)
{
    if (!IsFunctionOfNoArguments(object))
        return object;
    AbstractFunction* function = static_cast<AbstractFunction*>(object.Get());
    // Counted like a call expression: `f = {f}` would otherwise recurse without bound.
    Settings::OnFunctionCall guard(settings);
    // Held for the call: the function may drop the last other reference to itself.
    const ObjectPtr held = object;
    return function->Call(ObjectList(), settings);
}

} // namespace script
