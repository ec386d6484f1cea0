#include "script/Variable.h"

#include "script/ClassObject.h"
#include "script/Expressions.h"
#include "script/UserValues.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace script
{

namespace
{

bool s_userValuesOnly = false;
// What NativeValue says of the values set now.
enum NativeMode
{
    kScript,
    kProgram,
    kEcho
};
int s_nativeMode = kScript;

// The variables scene code made: they hold no value of the user's.
std::unordered_set<const Variable*>& SceneMade()
{
    static std::unordered_set<const Variable*> s_variables;
    return s_variables;
}

// The user's values of the variables that scene code set since.
std::unordered_map<const Variable*, ObjectPtr>& UserValues()
{
    static std::unordered_map<const Variable*, ObjectPtr> s_values;
    return s_values;
}

void Forget(const Variable* variable)
{
    if (!SceneMade().empty())
        SceneMade().erase(variable);
    if (!UserValues().empty())
        UserValues().erase(variable);
}

// The first value scene code sets keeps the user's aside; the user's next value ends that.
void NoteSetter(const Variable* variable, const ObjectPtr& current)
{
    if (s_nativeMode == kEcho)
        return;
    if (!SceneCode::IsRunning() || s_nativeMode == kProgram)
        Forget(variable);
    else if (SceneMade().find(variable) == SceneMade().end())
        UserValues().emplace(variable, current);
}

// The value UserValuesOnly lets the variable write; null for none.
const ObjectPtr& ValueToWrite(const Variable& variable)
{
    static const ObjectPtr s_none;
    if (!s_userValuesOnly)
        return variable.GetValue();
    if (SceneMade().count(&variable))
        return s_none;
    const auto kept = UserValues().find(&variable);
    return kept != UserValues().end() ? kept->second : variable.GetValue();
}

} // namespace

UserValuesOnly::UserValuesOnly() : m_outer(s_userValuesOnly)
{
    s_userValuesOnly = true;
}

UserValuesOnly::~UserValuesOnly()
{
    s_userValuesOnly = m_outer;
}

NativeValue::NativeValue(bool echo) : m_outer(s_nativeMode)
{
    s_nativeMode = echo ? kEcho : kProgram;
}

NativeValue::~NativeValue()
{
    s_nativeMode = m_outer;
}

bool UserValuesOnly::IsActive()
{
    return s_userValuesOnly;
}

const ObjectPtr& UserValueOf(const Variable& variable)
{
    const auto kept = UserValues().find(&variable);
    return kept != UserValues().end() ? kept->second : variable.GetValue();
}

Variable::Variable(const util::String& name, const ObjectPtr& value, bool isConstant)
    : Variable(name, value, isConstant, ClassObject::HashName(name))
{
}

Variable::Variable(const util::String& name, const ObjectPtr& value, bool isConstant,
                   uint32_t nameHash)
    : m_name(name), m_value(value), m_isConstant(isConstant), m_nameHash(nameHash)
{
    if (SceneCode::IsRunning())
        SceneMade().insert(this);
}

Variable::~Variable()
{
    Forget(this);
    ReleaseIteratively(m_value);
}

// The old value goes the way every value goes, so a function it leaves held only by its own
// call scope is looked over.
void Variable::SetValue(const ObjectPtr& value)
{
    if (value == m_value)
        return;
    NoteSetter(this, m_value);
    ObjectPtr old = m_value;
    m_value = value;
    if ((old && old->IsKind(KIND_CLASS_OBJECT)) || (value && value->IsKind(KIND_CLASS_OBJECT)))
        ClassObject::OnScopeValueChange();
    ReleaseIteratively(old);
}

bool Variable::HasDefaultValue() const
{
    return false;
}

void Variable::ResetToDefault() {}

util::WeakPtr<ClassObject> Variable::GetOwner() const
{
    return m_owner;
}

void Variable::SetOwner(ClassObject* owner)
{
    m_owner = owner;
    m_value.Check();
    // Only a scope's owner is ever read (lookups, full names); a plain value may be shared.
    if (m_value->IsKind(KIND_CLASS_OBJECT) && !m_value->GetOwnerPtr())
        m_value->SetOwner(owner);
}

void Variable::Unbind()
{
    Forget(this);
    ReleaseIteratively(m_value);
}

void Variable::Rebind(const ObjectPtr& value)
{
    if (SceneCode::IsRunning())
        SceneMade().insert(this);
    m_value = value;
    SetOwner(m_owner.Get());
}

IdentifierPtr Variable::ToIdentifier() const
{
    util::LockPtr<ClassObject> owner(m_owner);
    if (!owner)
        return IdentifierPtr();
    return IdentifierPtr(new Identifier(owner->GetFullName(), m_name));
}

namespace
{

// The class objects whose members are being written, outermost first.
std::vector<const ClassObject*>& ObjectsBeingWritten()
{
    static std::vector<const ClassObject*> s_objects;
    return s_objects;
}

class WritingObject
{
public:
    explicit WritingObject(const ClassObject* object) { ObjectsBeingWritten().push_back(object); }
    ~WritingObject() { ObjectsBeingWritten().pop_back(); }
    WritingObject(const WritingObject&) = delete;
    WritingObject& operator=(const WritingObject&) = delete;
};

bool IsBeingWritten(const ClassObject* object)
{
    const std::vector<const ClassObject*>& objects = ObjectsBeingWritten();
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

} // namespace

// A member that holds an object whose members are already being written (math.me = math)
// would write itself without end; it is left out, and the rest still reads back.
ExpressionPtr Variable::ToExpression() const
{
    const ObjectPtr& value = ValueToWrite(*this);
    if (!value && s_userValuesOnly)
        return ExpressionPtr();
    const IdentifierPtr id(new Identifier(ExpressionPtr(), m_name));
    value.Check();
    const ClassObject* object = ObjectCast<const ClassObject>(value.Get());
    if (!object)
    {
        const ExpressionPtr tree = value->ToExpression();
        if (!tree)
            return ExpressionPtr();
        return ExpressionPtr(new Assignment(id, tree));
    }
    if (IsBeingWritten(object))
    {
        const IdentifierPtr fullName = ToIdentifier();
        logging::Log(logging::LOG_WARNING, "Member " + (fullName ? fullName->ToCode() : m_name) +
                                               " refers back to an object being written; left out");
        return ExpressionPtr();
    }
    const WritingObject writing(object);
    // An object with nothing to write (the key binder without bindings) writes nothing.
    const CodeBlockPtr body = object->ToStatementBlock();
    if (!body)
        return ExpressionPtr();
    return ExpressionPtr(
        new Indirection(id, ExpressionPtr(new FunctionDeclaration(util::StringList(), body))));
}

bool Variable::AppendStatement(util::String& code) const
{
    const ObjectPtr& value = ValueToWrite(*this);
    if (!value && s_userValuesOnly)
        return false;
    value.Check();
    if (const ClassObject* object = ObjectCast<const ClassObject>(value.Get()))
        return AppendObjectStatement(*object, code);
    const size_t start = code.size();
    code += m_name;
    code += " = ";
    if (value->AppendPlainCode(code))
        return true;
    code.resize(start);
    return AppendTreeStatement(code);
}

// The braces hold the object's own statements; an object with nothing to write writes
// nothing, as its tree would.
bool Variable::AppendObjectStatement(const ClassObject& object, util::String& code) const
{
    if (IsBeingWritten(&object))
        return AppendTreeStatement(code);
    const WritingObject writing(&object);
    const size_t start = code.size();
    code += m_name;
    code += " -> {";
    const size_t bodyStart = code.size();
    if (!object.AppendStatements(code))
    {
        code.resize(start);
        return false;
    }
    FrameBody(code, bodyStart);
    code += '}';
    return true;
}

// A statement that fails to write is cut back and reported, but was given.
bool Variable::AppendTreeStatement(util::String& code) const
{
    const ExpressionPtr statement = ToExpression();
    if (!statement)
        return false;
    AppendStatementCode(code, statement);
    return true;
}

} // namespace script
