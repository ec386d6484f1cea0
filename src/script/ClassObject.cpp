/*
 * Implements a script scope: a table of named members and a link to an owner scope. The Find
 * methods look in this scope alone, while the LookUp methods climb the owner links until a scope
 * has the name. Changes to the table or the link are followed by OnScopeChange, which has to come
 * after the change and must not be left out of a new way to alter either. The members can be
 * turned back into script in two ways, as a tree through ToCodeBlock or as text through
 * AppendStatements, and both log a member that fails and carry on.
 */
#include "script/ClassObject.h"

#include "script/Expressions.h"

namespace script
{

uint64_t ClassObject::s_scopeEpoch = 0;
uint64_t ClassObject::s_stamps = 0;

// The counter is raised before it is read, so the first object gets 1 and 0 stays free to mean no
// stamp, as CallScope::m_paramStamp uses it.
ClassObject::ClassObject() : m_stamp(++s_stamps)
{
    AddKind(KIND_CLASS_OBJECT);
}

// Another scope may be made at the same address.
ClassObject::~ClassObject()
{
    OnScopeChange();
}

ExpressionPtr ClassObject::ToExpression() const
{
    return ToCodeBlock();
}

util::String ClassObject::ToString() const
{
    return "ClassObject";
}

// A scope counts as part of its own chain, and a null scope has none. With a owned by b and b by
// c, c is in the chain of a, but a is not in the chain of c.
bool ClassObject::IsInOwnerChainOf(const ClassObject* scope) const
{
    for (; scope; scope = scope->GetOwnerPtr())
        if (scope == this)
            return true;
    return false;
}

// Checked before anything is recorded: a cycle would make lookups and full names loop.
void ClassObject::SetOwner(util::WeakPtr<ClassObject> newOwner)
{
    const ClassObject* owner = newOwner.Get();
    CODE_ASSERT(owner != this);
    CODE_ASSERT(!IsInOwnerChainOf(owner));
    // Setting the same owner again changes no lookup, so it is not announced as a change.
    if (owner == m_owner.Get())
        return;
    m_owner = newOwner.Get();
    OnScopeChange();
}

bool ClassObject::HasVariable(const util::String& name) const
{
    return m_variables.find(name) != m_variables.end();
}

// The assertion reads as the check it makes; it throws, so the name is absent after it.
void ClassObject::AddVariable(const VariablePtr& var)
{
    if (m_variables.find(var->GetName(), var->GetNameHash()) != m_variables.end())
        ::AssertionFailed("!HasVariable(var->GetName())", true, false, __PRETTY_FUNCTION__,
                          __FILE__, __LINE__);
    AddAbsentVariable(var);
}

// The name was hashed once, by the variable; the caller holds the variable, so its name stays
// while the table grows.
void ClassObject::AddAbsentVariable(const VariablePtr& var)
{
    const uint32_t hash = var->GetNameHash();
    // Nothing checks here that the name is new: the caller must know it, as AddVariable does by
    // searching first and CallScope::AddParameters by the literal's distinct names.
    m_variables.InsertAbsent(var->GetName(), var, hash);
    m_nameBits |= NameBit(hash);
    OnScopeChange();
    var->SetOwner(this);
}

void ClassObject::AddVariable(const util::String& name, const ObjectPtr& value)
{
    AddVariable(VariablePtr(new Variable(name, value, false)));
}

void ClassObject::RemoveVariable(const util::String& name)
{
    const VariableMap::iterator it = m_variables.find(name);
    if (it == m_variables.end())
        return;
    // This hold keeps the variable, and with it a name passed by reference from the variable
    // itself, until the erase is done.
    const VariablePtr var = it->second;
    // The link is cut only if it points here, since the variable may name another scope as its
    // owner. It is cut before the erase, so if that throws, the member is still in the table.
    if (var->GetOwnerPtr() == this)
        var->SetOwner(util::WeakPtr<ClassObject>());
    m_variables.erase(name);
    // Two names may share a bit, so removing one cannot clear it while other members remain. A
    // clear bit therefore proves a name absent, while a set one may be left over from a removed
    // member.
    if (m_variables.empty())
        m_nameBits = 0;
    OnScopeChange();
}

Variable* ClassObject::FindVariablePtr(const util::String& name) const
{
    return FindVariablePtr(name, HashName(name));
}

// The hash must be the one HashName gives for the name. The pointer is no hold: it lasts only as
// long as something else keeps the variable.
Variable* ClassObject::FindMemberPtr(const util::String& name, uint32_t hash) const
{
    const VariableMap::const_iterator it = m_variables.find(name, hash);
    return it == m_variables.end() ? nullptr : it->second.Get();
}

VariablePtr ClassObject::FindVariable(const util::String& name) const
{
    return VariablePtr(FindVariablePtr(name));
}

ObjectPtr ClassObject::FindValue(const util::String& name) const
{
    const Variable* var = FindVariablePtr(name);
    // A missing member and a member whose value is null both answer null; use HasVariable to tell
    // them apart.
    return var ? var->GetValue() : ObjectPtr();
}

Variable* ClassObject::LookUpVariablePtr(const util::String& name) const
{
    return LookUpVariablePtr(name, HashName(name));
}

// A lookup changes nothing, so the owners stay alive without holds.
Variable* ClassObject::LookUpVariablePtr(const util::String& name, uint32_t hash) const
{
    // The nearest scope wins: with x in both this scope and its owner, the x found here hides the
    // owner's.
    for (const ClassObject* scope = this; scope; scope = scope->GetOwnerPtr())
        if (Variable* var = scope->FindVariablePtr(name, hash))
            return var;
    return nullptr;
}

VariablePtr ClassObject::LookUpVariable(const util::String& name) const
{
    return VariablePtr(LookUpVariablePtr(name));
}

ObjectPtr ClassObject::LookUp(const util::String& name) const
{
    const Variable* var = LookUpVariablePtr(name);
    return var ? var->GetValue() : ObjectPtr();
}

// The list holds the variables itself, so a caller may remove members while walking it, as
// CallScope's RemoveMembers does.
ClassObject::VariableList ClassObject::GetVariables() const
{
    VariableList variables;
    variables.reserve(m_variables.size());
    for (const VariableMap::Entry& entry : m_variables)
        variables.push_back(entry.second);
    return variables;
}

VariablePtr ClassObject::FindVariableWithValue(const Object* value) const
{
    // Compares by identity, not content, and walks the whole table. A value held under two names
    // gives the one the table reaches first.
    for (const VariableMap::Entry& entry : m_variables)
        if (entry.second->GetValue().Get() == value)
            return entry.second;
    return VariablePtr();
}

IdentifierPtr ClassObject::GetFullName() const
{
    util::LockPtr<ClassObject> owner(m_owner);
    if (!owner)
        return IdentifierPtr();
    const VariablePtr var = owner->FindVariableWithValue(this);
    if (!var)
    {
        logging::Log(logging::LOG_WARNING, "Failed to find name of ClassObject");
        return IdentifierPtr();
    }
    // Recursion builds the name from the outside in. For a root without owner holding a, which
    // holds b, the root answers null, a becomes a name without a prefix, and b is put under a. An
    // owner that cannot find its own name also answers null, so the result then starts below it.
    return IdentifierPtr(new Identifier(owner->GetFullName(), var->GetName()));
}

CodeBlockPtr ClassObject::ToCodeBlock() const
{
    CodeBlockPtr block(new CodeBlock());
    for (const VariableMap::Entry& entry : m_variables)
    {
        try
        {
            const ExpressionPtr statement = entry.second->ToExpression();
            if (statement)
                block->AddStatement(statement);
        }
        catch (const std::exception& e)
        {
            logging::Log(logging::LOG_ERROR,
                         "ClassObject::ToExpression failed for member variable " + entry.first +
                             ": " + e.what());
        }
    }
    // Null, not an empty block, tells callers that there is nothing to write.
    if (block->GetStatements().empty())
        return CodeBlockPtr();
    return block;
}

// A member that fails is reported and left out, as ToCodeBlock leaves it out.
bool ClassObject::AppendStatements(util::String& code) const
{
    const util::String separator = ";\n";
    ItemJoiner joiner(code, separator);
    bool gave = false;
    for (const VariableMap::Entry& entry : m_variables)
    {
        const size_t start = code.size();
        try
        {
            // The call stands left of the || so that it runs for every member; the other way
            // round, the first success would skip all later ones.
            gave = entry.second->AppendStatement(code) || gave;
        }
        catch (const std::exception& e)
        {
            // Cuts off whatever the member wrote before it threw, so no half statement stays in
            // the text.
            code.resize(start);
            logging::Log(logging::LOG_ERROR,
                         "ClassObject::ToExpression failed for member variable " + entry.first +
                             ": " + e.what());
        }
        joiner.EndItem(start);
    }
    joiner.Finish();
    return gave;
}

CodeBlockPtr ClassObject::ToStatementBlock() const
{
    const ExpressionPtr tree = ToExpression();
    CodeBlockPtr body = util::SharedPtrDynamicCast<CodeBlock>(tree);
    // An override of ToExpression may give a single expression instead of a block; it is wrapped
    // as a block of one statement. A null tree fails both tests and ends as null below.
    if (!body && tree)
    {
        body = CodeBlockPtr(new CodeBlock());
        body->AddStatement(tree);
    }
    if (!body || body->GetStatements().empty())
        return CodeBlockPtr();
    return body;
}

bool ClassObject::AppendTreeStatements(util::String& code) const
{
    const CodeBlockPtr body = ToStatementBlock();
    // On false the text is left as it was.
    if (!body)
        return false;
    body->AppendCode(code);
    return true;
}

// The three AddCmd forms differ in how many script arguments the callable takes: none, one or two.
// Each member is constant, and a name already in the owner fails AddVariable's assertion.
void ClassObject::AddCmd(ClassObject& owner, const util::String& name,
                         const std::function<ObjectPtr()>& callable)
{
    owner.AddVariable(VariablePtr(new Variable(name, ObjectPtr(new IntrinsicCmd(callable)), true)));
}

void ClassObject::AddCmd1(
    ClassObject& owner, const util::String& name,
    const std::function<ObjectPtr(const ObjectPtr&, const Settings&)>& callable)
{
    owner.AddVariable(
        VariablePtr(new Variable(name, ObjectPtr(new IntrinsicCmd1(callable)), true)));
}

void ClassObject::AddCmd2(
    ClassObject& owner, const util::String& name,
    const std::function<ObjectPtr(const ObjectPtr&, const ObjectPtr&, const Settings&)>& callable)
{
    owner.AddVariable(
        VariablePtr(new Variable(name, ObjectPtr(new IntrinsicCmd2(callable)), true)));
}

} // namespace script
