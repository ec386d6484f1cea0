#include "script/Variable.h"

#include "script/ClassObject.h"
#include "script/Expressions.h"
#include "script/UserValues.h"

#include <algorithm>
#include <unordered_map>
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

// The user's values of the variables that scene code set since.
std::unordered_map<const Variable*, ObjectPtr>& UserValues()
{
    static std::unordered_map<const Variable*, ObjectPtr> s_values;
    return s_values;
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
    if (!variable.m_keepsUserValue)
        return variable.GetValue();
    return UserValues().find(&variable)->second;
}

void Variable::ForgetSceneOrigin()
{
    m_sceneMade = false;
    if (!m_keepsUserValue)
        return;
    UserValues().erase(this);
    m_keepsUserValue = false;
}

// The first value scene code sets keeps the user's aside; the user's next value ends that.
void Variable::NoteSetter(const ObjectPtr& current)
{
    if (s_nativeMode == kEcho)
        return;
    if (!SceneCode::IsRunning() || s_nativeMode == kProgram)
        ForgetSceneOrigin();
    else if (!m_sceneMade && !m_keepsUserValue)
    {
        UserValues().emplace(this, current);
        m_keepsUserValue = true;
    }
}

const ObjectPtr& Variable::ValueToWrite() const
{
    static const ObjectPtr s_none;
    if (!s_userValuesOnly)
        return m_value;
    if (m_sceneMade)
        return s_none;
    return UserValueOf(*this);
}

Variable::Variable(const util::String& name, const ObjectPtr& value, bool isConstant)
    : Variable(name, value, isConstant, ClassObject::HashName(name))
{
}

Variable::Variable(const util::String& name, const ObjectPtr& value, bool isConstant,
                   uint32_t nameHash)
    : m_name(name), m_value(value), m_isConstant(isConstant), m_sceneMade(SceneCode::IsRunning()),
      m_nameHash(nameHash)
{
}

Variable::~Variable()
{
    if (m_keepsUserValue)
        UserValues().erase(this);
    ReleaseIteratively(m_value);
}

// The old value goes the way every value goes, so a function it leaves held only by its own
// call scope is looked over.
void Variable::SetValue(const ObjectPtr& value)
{
    if (value == m_value)
        return;
    NoteSetter(m_value);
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

bool Variable::IsDefault() const
{
    return false;
}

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
    ForgetSceneOrigin();
    ReleaseIteratively(m_value);
}

void Variable::Rebind(const ObjectPtr& value)
{
    if (SceneCode::IsRunning())
        m_sceneMade = true;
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
    const ObjectPtr& value = ValueToWrite();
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
    const ObjectPtr& value = ValueToWrite();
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
