#include "script/Expressions.h"

#include "script/CallScope.h"
#include "script/ClassObject.h"
#include "script/Infix.h"
#include "script/Operators.h"
#include "script/Reflected.h"
#include "script/Tokenizer.h"
#include "script/Variable.h"
#include "util/LexCast.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace script
{

namespace
{

util::String Quoted(const util::String& text)
{
    return "\"" + text + "\"";
}

// The text of a node that writes it with AppendCode.
util::String AppendedCode(const Expression& node)
{
    util::String code;
    node.AppendCode(code);
    return code;
}

// A node's code for a message; a broken node must not turn one failure into two.
util::String CodeForMessage(const ExpressionPtr& expression)
{
    try
    {
        return expression ? expression->ToCode() : util::String();
    }
    catch (const std::exception&)
    {
        return util::String();
    }
}

// One null object for every evaluation of the literal null.
ObjectPtr SharedNull()
{
    static const ObjectPtr s_null(new NullObject());
    return s_null;
}

// The argument values of a call. The vectors keep their storage for later calls: each call
// takes an empty one from the thread's spares (a call inside an argument takes another) and
// gives it back emptied, its values released in order as a vector's destruction does.
class ArgumentList
{
public:
    ArgumentList()
    {
        Spares& spares = GetSpares();
        if (spares.count > 0)
            m_args.swap(spares.lists[--spares.count]);
    }
    ~ArgumentList()
    {
        m_args.clear();
        Spares& spares = GetSpares();
        if (spares.count < kMaxSpares)
            spares.lists[spares.count++].swap(m_args);
    }
    ArgumentList(const ArgumentList&) = delete;
    ArgumentList& operator=(const ArgumentList&) = delete;

    ObjectList& Get() { return m_args; }

private:
    // As many as calls nest within arguments, up to a bound; the lists from count on are
    // empty and hold no storage.
    static const size_t kMaxSpares = 64;
    struct Spares
    {
        ObjectList lists[kMaxSpares];
        size_t count = 0;
    };
    static Spares& GetSpares()
    {
        static thread_local Spares s_spares;
        return s_spares;
    }

    ObjectList m_args;
};

// The values of an operator's operands, let go first to last as an argument list lets go of
// them, also when the operator throws.
template <size_t N> struct OperandValues
{
    ObjectPtr values[N];

    OperandValues() = default;
    OperandValues(const OperandValues&) = delete;
    OperandValues& operator=(const OperandValues&) = delete;
    ~OperandValues()
    {
        for (ObjectPtr& value : values)
            value.Reset(nullptr);
    }
};

// Two integers under an arithmetic operator: the integer its function would return, in an
// operand that only this evaluation holds when there is one, in place of a new value. Null
// when the operands are not both integers.
ObjectPtr IntegerResult(IntOperation operation, ObjectPtr (&operands)[2])
{
    const Value<int>* a = ObjectCast<const Value<int>>(operands[0].Get());
    const Value<int>* b = ObjectCast<const Value<int>>(operands[1].Get());
    if (!a || !b)
        return ObjectPtr();
    const Int result = operation(a->GetValue(), b->GetValue());
    for (ObjectPtr& operand : operands)
        if (Value<int>::Overwrite(operand, result))
            return std::move(operand);
    return ObjectPtr(new Value<int>(result));
}

const char* const kIndirectionExample = "\"foo -> {bar}\"";

bool IsSymbolChar(char c)
{
    return !IsIdentifierChar(c) && !IsSingleCharToken(c) && c != '"' && c != ' ' && c != '\t' &&
           c != '\n' && c != '\r' && c != '\v' && c != '\f';
}

} // namespace

Expression::~Expression() = default;

bool Expression::LeavesScopeAlone(unsigned) const
{
    return false;
}

void Expression::AppendCode(util::String& code) const
{
    code += ToCode();
}

template <class T> Literal<T>::~Literal() = default;

template <class T> ObjectPtr Literal<T>::Evaluate(const ReflectedPtr&, const Settings&) const
{
    if (!m_object)
        m_object = ObjectPtr(new Value<T>(m_value));
    return m_object;
}

template <> void Literal<bool>::AppendCodeOf(util::String& code, const bool& value)
{
    code += value ? "true" : "false";
}

// The most negative integer has no decimal literal (its magnitude is out of range), so it
// is written in the hexadecimal form, which wraps to the same value.
template <> void Literal<int>::AppendCodeOf(util::String& code, const int& value)
{
    if (value == INT_MIN)
        code += "0x80000000";
    else
        code += util::ToString(value);
}

// The shortest of 8 or 9 significant digits that reads back to the same float.
template <> void Literal<float>::AppendCodeOf(util::String& code, const float& value)
{
    if (value == std::numeric_limits<float>::infinity())
    {
        code += "+inf";
        return;
    }
    if (value == -std::numeric_limits<float>::infinity())
    {
        code += "-inf";
        return;
    }
    if (std::isnan(value))
    {
        code += "NaN";
        return;
    }
    // The text of a finite value is plain digits, so from_chars reads it as FromString does.
    util::String text = util::ToString(value);
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    if (float(back) != value)
        text = util::ToStringWithPrecision(value, 9);
    if (text.find_first_of(".eE") == util::String::npos)
        text += ".0";
    code += text;
}

template <> void Literal<std::string>::AppendCodeOf(util::String& code, const std::string& value)
{
    code += '"';
    for (char c : value)
    {
        if (c == '\n')
            code += "\\n";
        else if (c == '\t')
            code += "\\t";
        else if (c == '"')
            code += "\\\"";
        else if (c == '\\')
            code += "\\\\";
        else
            code += c;
    }
    code += '"';
}

template <class T> util::String Literal<T>::ToCode() const
{
    util::String code;
    AppendCodeOf(code, m_value);
    return code;
}

template class Literal<bool>;
template class Literal<int>;

WrappedIntLiteral::~WrappedIntLiteral() = default;

util::String WrappedIntLiteral::ToCode() const
{
    if (GetValue() >= 0)
        return Literal<int>::ToCode();
    static const char* const kDigits = "0123456789ABCDEF";
    util::String code = "0x";
    for (int shift = 28; shift >= 0; shift -= 4)
        code += kDigits[(uint32_t(GetValue()) >> shift) & 0xF];
    return code;
}
template class Literal<float>;
template class Literal<std::string>;

ObjectPtr NullLiteral::Evaluate(const ReflectedPtr&, const Settings&) const
{
    return SharedNull();
}

util::String NullLiteral::ToCode() const
{
    return "null";
}

Identifier::Identifier(const ExpressionPtr& owner, const util::String& name)
    : m_hash(ClassObject::HashName(name)), m_owner(owner), m_name(name), m_chain(ChainUnder(owner))
{
}

inline const Identifier* Identifier::Head() const
{
    if (!m_owner)
        return this;
    return m_chain ? m_chain->head : nullptr;
}

inline uint64_t Identifier::Bit() const
{
    return ClassObject::NameBit(m_hash);
}

// The chain part of a name whose owner is a name, null for any other.
Identifier::Chain* Identifier::ChainUnder(const ExpressionPtr& owner)
{
    const Identifier* ownerName = owner ? owner->AsIdentifier() : nullptr;
    return ownerName ? new Chain{ownerName, ownerName->Head(), {}} : nullptr;
}

Identifier::~Identifier() = default;

ClassObjectPtr Identifier::GetOwner(const ReflectedPtr& scope, const Settings& settings) const
{
    if (!m_owner)
        return ClassObjectPtr(scope);
    const ObjectPtr value = m_owner->Evaluate(scope, settings);
    ClassObjectPtr owner = ObjectCast<ClassObject>(value);
    DATA_ASSERT(owner);
    return owner;
}

// The lookup through the chain from the scope. Call scopes are new with every call, so they
// are looked into every time; from the first other scope on, the answer of the last walk
// holds while no such scope has changed (ClassObject::GetScopeEpoch), unless that walk met
// a call scope again.
inline Variable* Identifier::LookUp(const ClassObject& start) const
{
    const ClassObject* scope = &start;
    for (; scope && scope->IsKind(KIND_CALL_SCOPE); scope = scope->GetOwnerPtr())
        if (Variable* var = scope->FindVariablePtr(m_name, m_hash, Bit()))
            return var;
    if (!scope)
        return nullptr;
    const uint64_t epoch = ClassObject::GetScopeEpoch();
    if (m_found.from == scope && m_found.epoch == epoch)
        return m_found.variable;
    return LookUpFrom(*scope, epoch);
}

Variable* Identifier::LookUpFrom(const ClassObject& scope, uint64_t epoch) const
{
    bool kept = true;
    Variable* var = FindFrom(&scope, kept);
    if (kept)
        m_found = Found{&scope, epoch, var};
    return var;
}

Variable* Identifier::FindFrom(const ClassObject* scope, bool& kept) const
{
    for (; scope; scope = scope->GetOwnerPtr())
    {
        kept = kept && !scope->IsKind(KIND_CALL_SCOPE);
        if (Variable* var = scope->FindVariablePtr(m_name, m_hash, Bit()))
            return var;
    }
    return nullptr;
}

namespace
{
// The variable's value when it is a scope.
const ClassObject* ScopeHeldBy(const Variable* var)
{
    const Object* value = var ? var->GetValue().Get() : nullptr;
    return value && value->IsKind(KIND_CLASS_OBJECT) ? static_cast<const ClassObject*>(value)
                                                     : nullptr;
}
} // namespace

// Lookups run no script, so what they pass needs no holds.
const ClassObject* Identifier::FindScope(const ClassObject& scope) const
{
    bool kept = false;
    return ScopeHeldBy(WalkChain(scope, kept));
}

// The call scopes in front of the head are new with every call, so they are looked into
// every time; past them, the answer of the last walk holds while no scope other than a call
// scope has changed, none has died and no variable's value that is a scope has changed.
inline Variable* Identifier::FindChained(const ClassObject& scope) const
{
    const Identifier* const head = m_chain->head;
    if (!head)
        return nullptr;
    const ClassObject* from = &scope;
    for (; from && from->IsKind(KIND_CALL_SCOPE); from = from->GetOwnerPtr())
        if (from->FindVariablePtr(head->m_name, head->m_hash, head->Bit()))
            return WalkChainFrom(scope, nullptr);
    if (!from)
        return nullptr;
    const Found& found = m_chain->found;
    if (found.from == from && found.epoch == ClassObject::GetScopeEpoch())
        return found.variable;
    return WalkChainFrom(scope, from);
}

// Keeps the answer for the scope past the call scopes in front, when one is given.
Variable* Identifier::WalkChainFrom(const ClassObject& scope, const ClassObject* from) const
{
    const uint64_t epoch = ClassObject::GetScopeEpoch();
    bool kept = from != nullptr;
    Variable* var = WalkChain(scope, kept);
    if (kept && var)
        m_chain->found = Found{from, epoch, var};
    return var;
}

Variable* Identifier::WalkChain(const ClassObject& scope, bool& kept) const
{
    const ClassObject* s = &scope;
    if (m_chain)
        s = ScopeHeldBy(m_chain->ownerName->WalkChain(scope, kept));
    else if (m_owner)
        return nullptr;
    if (!m_chain)
        for (; s && s->IsKind(KIND_CALL_SCOPE); s = s->GetOwnerPtr())
            if (Variable* var = s->FindVariablePtr(m_name, m_hash, Bit()))
            {
                kept = false;
                return var;
            }
    return FindFrom(s, kept);
}

ObjectPtr Identifier::GetValue(const ReflectedPtr& scope, const Settings& settings) const
{
    // A plain name looks in the scope, which the caller holds, and so does a chain of names
    // whose owners lookups alone find.
    ClassObjectPtr held;
    const ClassObject* owner = scope.Get();
    if (m_owner)
    {
        owner = m_chain && owner ? m_chain->ownerName->FindScope(*owner) : nullptr;
        if (!owner)
        {
            held = GetOwner(scope, settings);
            owner = held.Get();
        }
    }
    else if (!owner)
        ClassObjectPtr().Check(); // as a null owner handle fails
    const Variable* var = LookUp(*owner);
    if (var)
        return var->GetValue();
    ThrowNotFound(*owner, settings, __LINE__, __PRETTY_FUNCTION__);
}

// Apart, so that the lookup's own frame stays small; the report names the lookup.
void Identifier::ThrowNotFound(const ClassObject& owner, const Settings& settings, long line,
                               const char* function) const
{
    if (settings.silent)
        throw ScriptException("");
    const FunctionDeclaration* branch = CallScope::BranchRunningIn(&owner);
    const util::String ownerName = branch ? CallScope::NameFor(*branch) : owner.ToString();
    throw util::LogThrow(
        util::Where(__FILE__, line, function),
        ScriptException("Cannot find identifier " + Quoted(m_name) + " in " + Quoted(ownerName)));
}

namespace
{

// A missing variable is created in the owner; a constant one is refused. A null value (a
// native command may return one) is refused before anything changes: a member without a
// value could not be given an owner or taken out again.
void StoreValue(ClassObject& owner, const VariablePtr& var, const util::String& name,
                const ObjectPtr& value)
{
    value.Check();
    if (!var)
    {
        owner.AddVariable(VariablePtr(new Variable(name, value, false)));
        return;
    }
    if (var->IsConstant())
        THROW(ScriptException, "Cannot set constant variable: " + Quoted(name));
    var->SetValue(value);
}

} // namespace

void Identifier::Declare(const ReflectedPtr& scope, const ObjectPtr& value,
                         const Settings& settings) const
{
    const ClassObjectPtr owner = GetOwner(scope, settings);
    const VariablePtr var = owner->FindVariable(m_name);
    if (var && !var->IsConstant())
        logging::Log(logging::LOG_WARNING,
                     "Variable " + Quoted(m_name) + " already declared in this scope");
    StoreValue(*owner, var, m_name, value);
}

void Identifier::SetValue(const ReflectedPtr& scope, const ObjectPtr& value,
                          const Settings& settings) const
{
    const ClassObjectPtr owner = GetOwner(scope, settings);
    StoreValue(*owner, VariablePtr(LookUp(*owner)), m_name, value);
}

inline const Variable* Identifier::FindByLookups(const ClassObject& scope) const
{
    if (!m_owner)
        return LookUp(scope);
    return m_chain ? FindChained(scope) : nullptr;
}

ObjectPtr Identifier::Evaluate(const ReflectedPtr& scope, const Settings& settings) const
{
    // A name or a chain of names that lookups alone find, the usual case, passes no owner
    // handle.
    if (scope)
        if (const Variable* var = FindByLookups(*scope))
            return EvaluateIfFunction(var->GetValue(), settings);
    return EvaluateIfFunction(GetValue(scope, settings), settings);
}

// A lookup only reads; a function of no arguments it calls runs in a scope of its own.
bool Identifier::LeavesScopeAlone(unsigned nesting) const
{
    return !m_owner || (nesting > 0 && m_owner->LeavesScopeAlone(nesting - 1));
}

// A real such as 1e+20 would take the "." into its own token, and so would a name made of
// symbol characters, so those owners are set off by a blank.
void Identifier::AppendCode(util::String& code) const
{
    if (m_owner)
    {
        const Identifier* ownerName = dynamic_cast<const Identifier*>(m_owner.Get());
        const bool blank =
            dynamic_cast<const Literal<float>*>(m_owner.Get()) ||
            (ownerName && !ownerName->m_name.empty() && !IsIdentifierStart(ownerName->m_name[0]));
        m_owner->AppendCode(code);
        code += blank ? " ." : ".";
    }
    code += m_name;
}

util::String Identifier::ToCode() const
{
    return m_owner ? AppendedCode(*this) : m_name;
}

NameBinding::NameBinding(const IdentifierPtr& id, const ExpressionPtr& ex, bool declares)
    : m_declares(declares), m_id(id), m_ex(ex)
{
    DATA_ASSERT(id && ex);
}

NameBinding::~NameBinding() = default;

ObjectPtr NameBinding::Evaluate(const ReflectedPtr& scope, const Settings& settings) const
{
    const ObjectPtr value = m_ex->Evaluate(scope, settings);
    const Identifier& id = *m_id;
    if (m_declares)
        id.Declare(scope, value, settings);
    else
        id.SetValue(scope, value, settings);
    return value;
}

void NameBinding::AppendCode(util::String& code) const
{
    m_id->AppendCode(code);
    code += m_declares ? " := " : " = ";
    m_ex->AppendCode(code);
}

util::String NameBinding::ToCode() const
{
    return AppendedCode(*this);
}

Assignment::Assignment(const IdentifierPtr& id, const ExpressionPtr& ex)
    : NameBinding(id, ex, false)
{
}

Assignment::~Assignment() = default;

Declaration::Declaration(const IdentifierPtr& id, const ExpressionPtr& ex)
    : NameBinding(id, ex, true)
{
}

Declaration::~Declaration() = default;

Indirection::Indirection(const ExpressionPtr& pre, const ExpressionPtr& post)
    : m_pre(pre), m_post(post)
{
    DATA_ASSERT(m_pre && m_post);
}

Indirection::~Indirection() = default;

ObjectPtr Indirection::Evaluate(const ReflectedPtr& scope, const Settings& settings) const
{
    const ReflectedPtr target = ObjectCast<Reflected>(m_pre->Evaluate(scope, settings));
    if (!target)
        THROW(ScriptException,
              util::String("Bad indirection (->): a class object must proceed the indirection "
                           "(i.e: ") +
                  kIndirectionExample);
    const FunctionPtr function = ObjectCast<Function>(m_post->Evaluate(target, settings));
    if (!function)
        THROW(ScriptException,
              util::String("Bad indirection (->): a function must follow the indirection (i.e: ") +
                  kIndirectionExample);
    // Counted like a call expression, so recursion through "->" is bounded too.
    Settings::OnFunctionCall guard(settings);
    return function->Call(ObjectList(), settings);
}

void Indirection::AppendCode(util::String& code) const
{
    m_pre->AppendCode(code);
    code += " -> ";
    m_post->AppendCode(code);
}

util::String Indirection::ToCode() const
{
    return AppendedCode(*this);
}

CodeBlock::CodeBlock() = default;

CodeBlock::~CodeBlock() = default;

void CodeBlock::TakeStatements(ExpressionList::iterator first, ExpressionList::iterator last)
{
    m_statements.reserve(m_statements.size() + size_t(last - first));
    m_statements.insert(m_statements.end(), std::make_move_iterator(first),
                        std::make_move_iterator(last));
}

ObjectList CodeBlock::EvaluateAll(const ReflectedPtr& scope, const Settings& settings) const
{
    ObjectList values;
    EvaluateAll(scope, settings, values);
    return values;
}

void CodeBlock::EvaluateAll(const ReflectedPtr& scope, const Settings& settings,
                            ObjectList& values) const
{
    values.reserve(values.size() + m_statements.size());
    for (const ExpressionPtr& statement : m_statements)
        values.push_back(statement->Evaluate(scope, settings));
}

util::String CodeBlock::ToCode(const util::String& separator) const
{
    util::String code;
    AppendCode(code, separator);
    return code;
}

void CodeBlock::AppendCode(util::String& code, const util::String& separator) const
{
    ItemJoiner joiner(code, separator);
    for (const ExpressionPtr& statement : m_statements)
    {
        const size_t start = code.size();
        AppendStatementCode(code, statement);
        joiner.EndItem(start);
    }
    joiner.Finish();
}

// A statement that fails to write leaves nothing behind: the text is cut back to where it
// began.
bool AppendStatementCode(util::String& code, const ExpressionPtr& statement)
{
    const size_t start = code.size();
    try
    {
        statement->AppendCode(code);
        return true;
    }
    catch (const std::exception& e)
    {
        code.resize(start);
        util::ReportSwallowed(e, WHERE);
    }
    catch (...)
    {
        code.resize(start);
        util::ReportUnknownSwallowed(WHERE);
    }
    return false;
}

void ItemJoiner::EndItem(size_t start)
{
    if (m_code.size() == start)
        return;
    AppendSeparator(m_code, m_separator);
    m_written = true;
}

void ItemJoiner::Finish()
{
    if (m_written)
        m_code.resize(m_code.size() - m_separator.size());
    m_written = false;
}

// A name of symbol characters would run on into a ";" written right after it.
void AppendSeparator(util::String& code, const util::String& separator)
{
    if (!separator.empty() && IsSymbolChar(separator[0]) && IsSymbolChar(code.back()))
        code += ' ';
    code += separator;
}

namespace
{
bool AllLeaveScopeAlone(const ExpressionList& nodes, unsigned nesting)
{
    for (const ExpressionPtr& node : nodes)
        if (!node || !node->LeavesScopeAlone(nesting))
            return false;
    return true;
}
} // namespace

bool CodeBlock::LeavesScopeAlone(unsigned nesting) const
{
    return nesting > 0 && AllLeaveScopeAlone(m_statements, nesting - 1);
}

ObjectPtr CodeBlock::Evaluate(const ReflectedPtr& scope, const Settings& settings) const
{
    if (m_statements.empty())
        return ObjectPtr(new Void());
    ObjectPtr result;
    for (const ExpressionPtr& statement : m_statements)
    {
        // The value before goes first: a function in it may be all that keeps the call scope
        // it was made in from being looked over when the next statement calls again.
        ReleaseIteratively(result);
        try
        {
            result = statement->Evaluate(scope, settings);
        }
        catch (const std::exception& e)
        {
            if (!settings.silent)
            {
                util::ReportException(e, WHERE);
                logging::Log(logging::LOG_WARNING,
                             "Failed to evaluate: " + CodeForMessage(statement) + ", " + e.what());
            }
            result = ObjectPtr(new ErrorObject());
        }
    }
    return result;
}

util::String CodeBlock::ToCode() const
{
    return ToCode(";\n");
}

void CodeBlock::AppendCode(util::String& code) const
{
    AppendCode(code, ";\n");
}

// One item in brackets gives its value without a list made first.
ObjectPtr Block::Evaluate(const ReflectedPtr& scope, const Settings& settings) const
{
    if (GetStatements().size() == 1)
        return GetStatements()[0]->Evaluate(scope, settings);
    ObjectList values = EvaluateAll(scope, settings);
    ListPtr list(new List());
    list->GetElements().swap(values);
    return list;
}

util::String Block::ToCode() const
{
    return AppendedCode(*this);
}

void Block::AppendCode(util::String& code) const
{
    code += '(';
    CodeBlock::AppendCode(code, ", ");
    code += ')';
}

ObjectPtr ListDeclaration::Evaluate(const ReflectedPtr& scope, const Settings& settings) const
{
    ListPtr list(new List());
    list->GetElements() = EvaluateAll(scope, settings);
    return list;
}

util::String ListDeclaration::ToCode() const
{
    return AppendedCode(*this);
}

void ListDeclaration::AppendCode(util::String& code) const
{
    code += '[';
    CodeBlock::AppendCode(code, ", ");
    code += ']';
}

FunctionCall::FunctionCall(const ExpressionPtr& head, const CodeBlockPtr& tail)
    : m_head(head), m_tail(tail)
{
    DATA_ASSERT(head);
    DATA_ASSERT(tail);
}

FunctionCall::~FunctionCall() = default;

ObjectPtr FunctionCall::Evaluate(const ReflectedPtr& scope, const Settings& settings) const
{
    Settings::OnFunctionCall guard(settings);
    const ObjectPtr head = m_head->Evaluate(scope, settings);
    AbstractFunction* const function = ObjectCast<AbstractFunction>(head.Get());
    if (!function)
        THROW(ScriptException, "Function call applied to non-function: " + ToCode());
    ArgumentList args;
    m_tail->EvaluateAll(scope, settings, args.Get());
    return function->Call(args.Get(), settings);
}

bool FunctionCall::LeavesScopeAlone(unsigned nesting) const
{
    return nesting > 0 && m_head->LeavesScopeAlone(nesting - 1) &&
           m_tail->LeavesScopeAlone(nesting - 1);
}

util::String FunctionCall::ToCode() const
{
    return AppendedCode(*this);
}

// A blank before the tail unless it opens with a bracket of its own.
void FunctionCall::AppendCode(util::String& code) const
{
    m_head->AppendCode(code);
    const size_t blank = code.size();
    code += ' ';
    m_tail->AppendCode(code);
    if (code.size() > blank + 1 && code[blank + 1] == '(')
        code.erase(blank, 1);
}

InfixFunctionCall::InfixFunctionCall(const InfixPtr& infix, ExpressionList args)
    : m_infix(infix), m_args(std::move(args)),
      m_functionName(infix->GetFunction() ? infix->GetFunction()->AsIdentifier() : nullptr)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
    // Written as the rule reads; the counts are small.
    CODE_ASSERT(m_infix->GetArgCount() == m_args.size());
#pragma GCC diagnostic pop
    if (m_args.size() != 3)
        return;
    for (size_t i = 0; i < 2; ++i)
    {
        const Expression* arg = m_args[i + 1].Get();
        const FunctionDeclaration* literal = arg && typeid(*arg) == typeid(FunctionDeclaration)
                                                 ? static_cast<const FunctionDeclaration*>(arg)
                                                 : nullptr;
        if (literal && literal->GetArgNames().empty())
            m_branches[i] = literal;
    }
}

InfixFunctionCall::~InfixFunctionCall() = default;

// The same as a call of the operator's function with a block of the operands.
ObjectPtr InfixFunctionCall::Evaluate(const ReflectedPtr& scope, const Settings& settings) const
{
    const SceneCode::Scope scene(m_infix->GetSceneMark());
    Settings::OnFunctionCall guard(settings);
    // A function found by lookups is the name's value, unless evaluating the name would call it.
    ObjectPtr head;
    const Variable* found =
        m_functionName && scope ? m_functionName->FindByLookups(*scope) : nullptr;
    if (found && found->GetValue() && !IsFunctionOfNoArguments(found->GetValue()))
        head = found->GetValue();
    else
        head = m_infix->GetFunction()->Evaluate(scope, settings);
    AbstractFunction* function = ObjectCast<AbstractFunction>(head.Get());
    if (!function)
    {
        util::SharedPtr<Block> tail(new Block());
        for (const ExpressionPtr& arg : m_args)
            tail->AddStatement(arg);
        const FunctionCall call(m_infix->GetFunction(), tail);
        THROW(ScriptException, "Function call applied to non-function: " + call.ToCode());
    }
    if (function->IsKind(KIND_IF_THEN_ELSE) && m_args.size() == 3)
        return EvaluateIfThenElse(scope, settings);
    if (function->IsKind(KIND_NATIVE_BINARY) && m_args.size() == 2)
    {
        const NativeBinaryCommand& native = *static_cast<NativeBinaryCommand*>(function);
        OperandValues<2> operands;
        operands.values[0] = m_args[0]->Evaluate(scope, settings);
        operands.values[1] = m_args[1]->Evaluate(scope, settings);
        if (const IntOperation operation = native.GetIntOperation())
            if (ObjectPtr result = IntegerResult(operation, operands.values))
                return result;
        return native.GetFunction()(operands.values[0], operands.values[1], settings);
    }
    ArgumentList args;
    args.Get().reserve(m_args.size());
    for (const ExpressionPtr& arg : m_args)
        args.Get().push_back(arg->Evaluate(scope, settings));
    return function->Call(args.Get(), settings);
}

// IfThenElse on the operands, in the same order: every operand that is not a braced branch is
// evaluated first, then the condition is tested, then the chosen branch runs.
ObjectPtr InfixFunctionCall::EvaluateIfThenElse(const ReflectedPtr& scope,
                                                const Settings& settings) const
{
    OperandValues<3> operands;
    ObjectPtr* const values = operands.values;
    values[0] = m_args[0]->Evaluate(scope, settings);
    for (size_t i = 0; i < 2; ++i)
        if (!m_branches[i])
            values[i + 1] = m_args[i + 1]->Evaluate(scope, settings);
    const size_t chosen = ChoosesFirstBranch(values[0], settings) ? 0 : 1;
    if (!m_branches[chosen])
        return EvaluateIfFunction(values[chosen + 1], settings);
    // Counted as the call of a function of no arguments is.
    Settings::OnFunctionCall guard(settings);
    return Function::CallLiteral(*m_branches[chosen], scope, settings);
}

// The operator's function is found in the scope as a name is.
bool InfixFunctionCall::LeavesScopeAlone(unsigned nesting) const
{
    return nesting > 0 && m_infix->GetFunction()->LeavesScopeAlone(nesting - 1) &&
           AllLeaveScopeAlone(m_args, nesting - 1);
}

util::String InfixFunctionCall::ToCode() const
{
    return AppendedCode(*this);
}

void InfixFunctionCall::AppendCode(util::String& code) const
{
    const util::StringList& keywords = m_infix->GetKeywords();
    size_t next = 0;
    for (const util::String& keyword : keywords)
    {
        if (!keyword.empty())
        {
            code += ' ';
            code += keyword;
            code += ' ';
            continue;
        }
        if (next == m_args.size())
            THROW(ScriptException,
                  "Too few arguments to infix function " + util::Join(keywords, ""));
        m_args[next++]->AppendCode(code);
    }
    if (next != m_args.size())
        THROW(ScriptException, "Too many arguments to infix function " + util::Join(keywords, ""));
}

namespace
{
std::vector<uint32_t> HashesOf(const util::StringList& names)
{
    std::vector<uint32_t> hashes;
    hashes.reserve(names.size());
    for (const util::String& name : names)
        hashes.push_back(ClassObject::HashName(name));
    return hashes;
}

bool AreDistinct(const util::StringList& names)
{
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            if (util::CaseInsensitiveEquals()(names[i], names[j]))
                return false;
    return true;
}
} // namespace

FunctionDeclaration::FunctionDeclaration(const util::StringList& argNames, const CodeBlockPtr& body)
    : m_argNames(argNames), m_argHashes(HashesOf(argNames)),
      m_distinctArgNames(AreDistinct(argNames)), m_body(body)
{
}

FunctionDeclaration::~FunctionDeclaration() = default;

namespace
{
// Deeper bodies are rare; they keep their call scopes.
const unsigned kScopeAloneNesting = 256;
} // namespace

bool FunctionDeclaration::BodyLeavesScopeAlone() const
{
    if (m_bodyLeavesScopeAlone < 0)
        m_bodyLeavesScopeAlone = m_body && m_body->LeavesScopeAlone(kScopeAloneNesting) ? 1 : 0;
    return m_bodyLeavesScopeAlone == 1;
}

// The function shares this node, which a handle of the tree holds.
ObjectPtr FunctionDeclaration::Evaluate(const ReflectedPtr& scope, const Settings&) const
{
    CODE_ASSERT(GetRefCount() > 0);
    return ObjectPtr(new Function(scope, FunctionDeclarationPtr(this)));
}

util::String FunctionDeclaration::ToCode() const
{
    return AppendedCode(*this);
}

void FunctionDeclaration::AppendCode(util::String& code) const
{
    if (m_argNames.empty())
        code += '{';
    else
    {
        code += '(';
        code += util::Join(m_argNames, ", ");
        code += ")=>{";
    }
    const size_t start = code.size();
    m_body->AppendCode(code);
    FrameBody(code, start);
    code += '}';
}

// A body of more than one line stands on lines of its own, indented.
void FrameBody(util::String& code, size_t start)
{
    if (code.find('\n', start) == util::String::npos)
        return;
    const util::String body = code.substr(start);
    code.resize(start);
    code += '\n';
    AppendIndented(code, body);
    code += '\n';
}

InfixDeclaration::InfixDeclaration(const InfixPtr& infix) : m_infix(infix) {}

InfixDeclaration::~InfixDeclaration() = default;

ObjectPtr InfixDeclaration::Evaluate(const ReflectedPtr& scope, const Settings&) const
{
    scope->AddInfix(m_infix);
    return ObjectPtr(new Void());
}

util::String InfixDeclaration::ToCode() const
{
    return m_infix->ToCode();
}

util::String Indent(const util::String& text)
{
    util::String indented;
    AppendIndented(indented, text);
    return indented;
}

// Line by line, so that each line is one copy.
void AppendIndented(util::String& code, const util::String& text)
{
    size_t begin = 0;
    while (true)
    {
        code += "    ";
        const size_t feed = text.find('\n', begin);
        if (feed == util::String::npos || feed + 1 == text.size())
        {
            code.append(text, begin, util::String::npos);
            return;
        }
        code.append(text, begin, feed + 1 - begin);
        begin = feed + 1;
    }
}

} // namespace script
