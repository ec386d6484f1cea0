#pragma once

#include "script/Objects.h"
#include "util/Pointee.h"
#include "util/String.h"

namespace script
{

class Identifier;
using IdentifierPtr = util::SharedPtr<Identifier>;

// One named member of a class object; base of every attribute.
class Variable : public util::Pointee
{
public:
    Variable(const util::String& name, const ObjectPtr& value, bool isConstant);
    // With the name's hash (ClassObject::HashName) computed by the caller.
    Variable(const util::String& name, const ObjectPtr& value, bool isConstant, uint32_t nameHash);
    ~Variable() override;
    VEXO_FREE_LIST_ALLOCATION(Variable)

    virtual void SetValue(const ObjectPtr& value);
    virtual bool HasDefaultValue() const;
    virtual void ResetToDefault();

    const util::String& GetName() const { return m_name; }
    // ClassObject::HashName of the name, for the scope that takes the variable.
    uint32_t GetNameHash() const { return m_nameHash; }
    const ObjectPtr& GetValue() const { return m_value; }
    bool IsConstant() const { return m_isConstant; }

    util::WeakPtr<ClassObject> GetOwner() const;
    ClassObject* GetOwnerPtr() const { return m_owner.Get(); }
    // Sets the owner and lets a value without an owner adopt it.
    void SetOwner(util::WeakPtr<ClassObject> owner) { SetOwner(owner.Get()); }
    // The same without a handle of its own, which would register with the owner once more.
    void SetOwner(ClassObject* owner);

    // For a scope kept for reuse: lets go of the value as the variable's end would, and the
    // value is null until Rebind.
    void Unbind();
    // The value given as a new variable of the name would take it in the same owner.
    void Rebind(const ObjectPtr& value);

    // Names the variable from the root scope; null without an owner.
    IdentifierPtr ToIdentifier() const;
    // The statement that recreates the variable; null when its value has no code form.
    ExpressionPtr ToExpression() const;
    // The same statement's text appended to `code`, written from the value where it can be
    // without the tree; whether the variable gave a statement (one that failed to write is
    // cut back and reported, as a block of statements does).
    bool AppendStatement(util::String& code) const;

private:
    bool AppendObjectStatement(const ClassObject& object, util::String& code) const;
    bool AppendTreeStatement(util::String& code) const;

protected:
    util::WeakPtr<ClassObject> m_owner;
    const util::String m_name;
    ObjectPtr m_value;
    const bool m_isConstant;
    const uint32_t m_nameHash;
};

using VariablePtr = util::SharedPtr<Variable>;

} // namespace script
