#pragma once

#include "script/Objects.h"
#include "script/Variable.h"
#include "util/HashMap_Closed.h"
#include "util/Hashers.h"

#include <functional>
#include <vector>

namespace script
{

// A scope: members under names compared without regard to case, and a weak owner link.
class ClassObject : public Object
{
public:
    using VariableMap = util::HashMap_Closed<util::String, VariablePtr, util::CaseInsensitiveHasher,
                                             util::CaseInsensitiveEquals>;
    using VariableList = std::vector<VariablePtr>;

    ClassObject();
    ~ClassObject() override;

    ExpressionPtr ToExpression() const override;
    util::String ToString() const override;
    // Refuses the object itself and any owner whose chain already leads back here.
    void SetOwner(util::WeakPtr<ClassObject> owner) override;

    bool HasVariable(const util::String& name) const;
    void AddVariable(const VariablePtr& var);
    // For a caller that knows no member has the variable's name (the parameters of a call,
    // whose names differ, in the call's new scope).
    void AddAbsentVariable(const VariablePtr& var);
    void AddVariable(const util::String& name, const ObjectPtr& value);
    void RemoveVariable(const util::String& name);

    Variable* FindVariablePtr(const util::String& name) const;
    VariablePtr FindVariable(const util::String& name) const;
    ObjectPtr FindValue(const util::String& name) const;
    Variable* LookUpVariablePtr(const util::String& name) const;
    VariablePtr LookUpVariable(const util::String& name) const;
    ObjectPtr LookUp(const util::String& name) const;
    // The same with the name's hash (HashName) computed once by a caller that looks the name
    // up often.
    static uint32_t HashName(const util::String& name)
    {
        return util::CaseInsensitiveHasher()(name);
    }
    // A scope without the name's bit is passed without a call: most scopes of a lookup are.
    Variable* FindVariablePtr(const util::String& name, uint32_t hash) const
    {
        return FindVariablePtr(name, hash, NameBit(hash));
    }
    // The same with the name's bit (NameBit of the hash) computed once as well.
    Variable* FindVariablePtr(const util::String& name, uint32_t hash, uint64_t bit) const
    {
        return m_nameBits & bit ? FindMemberPtr(name, hash) : nullptr;
    }
    // The bit of a name in m_nameBits, from its hash mixed once more.
    static uint64_t NameBit(uint32_t hash) { return uint64_t(1) << ((hash * 0x9E3779B1u) >> 26); }
    Variable* LookUpVariablePtr(const util::String& name, uint32_t hash) const;

    // Counts the changes of members and owner links of the scopes other than call scopes,
    // their deaths, and the changes of variables' values that are scopes: what a lookup
    // found from such a scope holds while the count stays.
    static uint64_t GetScopeEpoch() { return s_scopeEpoch; }
    // A variable whose value was or is now a scope changed it: chains of names through the
    // variable may lead elsewhere.
    static void OnScopeValueChange() { ++s_scopeEpoch; }
    // Changes with every member added or removed and every owner link set, call scopes too;
    // no two scopes, nor one scope before and after a change, ever share a stamp, so a scope
    // and its stamp name one state of its members.
    uint64_t GetStamp() const { return m_stamp; }

    // In bucket order.
    VariableList GetVariables() const;
    VariablePtr FindVariableWithValue(const Object* value) const;
    const VariableMap& GetVariableMap() const { return m_variables; }

    // The identifier chain that names this object from the root; null without a name.
    IdentifierPtr GetFullName() const;
    // The members as statements; null when none gives one. Objects whose members must be
    // set in a certain order to read back override it.
    virtual CodeBlockPtr ToCodeBlock() const;
    // The text of the same statements appended to `code`, written from the members without
    // a tree; whether any member gave a statement. An object that overrides ToCodeBlock or
    // ToExpression overrides this with AppendTreeStatements.
    virtual bool AppendStatements(util::String& code) const;
    // The tree of the statements as a block, null when there are none.
    CodeBlockPtr ToStatementBlock() const;

    // Commands: constant members holding built-in functions.
    static void AddCmd(ClassObject& owner, const util::String& name,
                       const std::function<ObjectPtr()>& callable);
    static void
    AddCmd1(ClassObject& owner, const util::String& name,
            const std::function<ObjectPtr(const ObjectPtr&, const Settings&)>& callable);
    static void AddCmd2(ClassObject& owner, const util::String& name,
                        const std::function<ObjectPtr(const ObjectPtr&, const ObjectPtr&,
                                                      const Settings&)>& callable);

protected:
    // AppendStatements through the object's tree (ToExpression), for an object that
    // overrides how the tree is made.
    bool AppendTreeStatements(util::String& code) const;

private:
    Variable* FindMemberPtr(const util::String& name, uint32_t hash) const;
    bool IsInOwnerChainOf(const ClassObject* scope) const;
    // Call scopes are new with every call; the epoch leaves them out.
    void OnScopeChange()
    {
        m_stamp = ++s_stamps;
        if (!IsKind(KIND_CALL_SCOPE))
            ++s_scopeEpoch;
    }

    VariableMap m_variables;
    // The bits of the members' names: a lookup passes a scope without the name's bit at once.
    // Bits of removed members stay until the scope is empty; they only cost a probe.
    uint64_t m_nameBits = 0;
    uint64_t m_stamp;
    static uint64_t s_scopeEpoch;
    static uint64_t s_stamps;
};

template <> struct KindOf<ClassObject>
{
    static const uint32_t value = KIND_CLASS_OBJECT;
};

} // namespace script
