#include "script/Variable.h"

#include "script/ClassObject.h"
#include "script/Expressions.h"

namespace script
{

Variable::Variable(const util::String& name, const ObjectPtr& value, bool isConstant)
    : m_name(name), m_value(value), m_isConstant(isConstant)
{
}

Variable::~Variable() = default;

void Variable::SetValue(const ObjectPtr& value)
{
    m_value = value;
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

void Variable::SetOwner(util::WeakPtr<ClassObject> owner)
{
    m_owner = owner.Get();
    m_value.Check();
    if (!m_value->GetOwnerPtr())
        m_value->SetOwner(owner);
}

IdentifierPtr Variable::ToIdentifier() const
{
    util::LockPtr<ClassObject> owner(m_owner);
    if (!owner)
        return IdentifierPtr();
    return IdentifierPtr(new Identifier(owner->GetFullName(), m_name));
}

ExpressionPtr Variable::ToExpression() const
{
    const IdentifierPtr id(new Identifier(ExpressionPtr(), m_name));
    m_value.Check();
    if (const ClassObject* object = dynamic_cast<const ClassObject*>(m_value.Get()))
    {
        const CodeBlockPtr body = object->ToCodeBlock();
        if (!body)
            return ExpressionPtr();
        return ExpressionPtr(
            new Indirection(id, ExpressionPtr(new FunctionDeclaration(util::StringList(), body))));
    }
    const ExpressionPtr tree = m_value->ToExpression();
    if (!tree)
        return ExpressionPtr();
    return ExpressionPtr(new Assignment(id, tree));
}

} // namespace script
