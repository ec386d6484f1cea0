#include "script/CallScope.h"

#include "script/Expressions.h"

#include <unordered_map>
#include <vector>

namespace script
{

namespace
{

// The kinds of node through which a call scope can reach itself. Other values hold no
// script values, or hold them out of sight (a native command's captures); their references
// count as outside holds, which only ever keeps a scope alive.
enum class Kind
{
    Scope,
    Member,
    List,
    Function,
};

struct Node
{
    const util::Pointee* object;
    Kind kind;
};

class Lookover
{
public:
    // The scope's count less the one hold being let go.
    explicit Lookover(const CallScope& scope) { Visit(&scope, Kind::Scope); }

    // Whether anything outside the reachable values holds the scope; true also when there was
    // too much to look over.
    bool IsHeldFromOutside()
    {
        m_counts[m_nodes.front().object] -= 1;
        for (size_t i = 0; i < m_nodes.size(); ++i)
        {
            if (m_nodes.size() > CallScope::s_maxVisits)
                return true;
            ForEachChild(m_nodes[i], [this](const util::Pointee* child, Kind kind)
                         { --m_counts[Visit(child, kind)]; });
        }
        return IsReachableFromHeldNode();
    }

private:
    const util::Pointee* Visit(const util::Pointee* object, Kind kind)
    {
        if (m_counts.emplace(object, object->GetRefCount()).second)
            m_nodes.push_back(Node{object, kind});
        return object;
    }

    template <class F> static void ForEachChild(const Node& node, F visit)
    {
        switch (node.kind)
        {
        case Kind::Scope:
            for (const ClassObject::VariableMap::Entry& entry :
                 static_cast<const CallScope*>(node.object)->GetVariableMap())
                visit(entry.second.Get(), Kind::Member);
            break;
        case Kind::Member:
            VisitValue(static_cast<const Variable*>(node.object)->GetValue(), visit);
            break;
        case Kind::List:
            for (const ObjectPtr& element : static_cast<const List*>(node.object)->GetElements())
                VisitValue(element, visit);
            break;
        case Kind::Function:
        {
            const Function* function = static_cast<const Function*>(node.object);
            VisitValue(function->GetClosure(), visit);
            VisitValue(function->GetCallScope(), visit);
            break;
        }
        }
    }

    template <class F> static void VisitValue(const ObjectPtr& value, F visit)
    {
        const Object* object = value.Get();
        if (ObjectCast<const List>(object))
            visit(object, Kind::List);
        else if (ObjectCast<const Function>(object))
            visit(object, Kind::Function);
        else if (ObjectCast<const CallScope>(object))
            visit(object, Kind::Scope);
    }

    // Held nodes keep what they reach; the scope is garbage unless one of them reaches it.
    bool IsReachableFromHeldNode()
    {
        std::vector<Node> held;
        for (const Node& node : m_nodes)
            if (m_counts[node.object] > 0)
                held.push_back(node);
        std::unordered_map<const util::Pointee*, bool> reached;
        for (const Node& node : held)
            reached[node.object] = true;
        for (size_t i = 0; i < held.size(); ++i)
            ForEachChild(held[i],
                         [&](const util::Pointee* child, Kind kind)
                         {
                             if (reached.emplace(child, true).second)
                                 held.push_back(Node{child, kind});
                         });
        return reached.count(m_nodes.front().object) > 0;
    }

    std::vector<Node> m_nodes;
    std::unordered_map<const util::Pointee*, int32_t> m_counts;
};

// A member whose value is null cannot be taken out cleanly; it stays, the others go.
void RemoveMembers(CallScope& scope)
{
    for (const VariablePtr& var : scope.GetVariables())
    {
        try
        {
            scope.RemoveVariable(var->GetName());
        }
        catch (const std::exception& e)
        {
            util::ReportSwallowed(e, WHERE);
        }
    }
}

// Only a list or a function can lead back to the scope.
bool MayReachItself(const CallScope& scope)
{
    for (const ClassObject::VariableMap::Entry& entry : scope.GetVariableMap())
    {
        const Object* value = entry.second->GetValue().Get();
        if (value && value->IsKind(KIND_LIST | KIND_FUNCTION))
            return true;
    }
    return false;
}

} // namespace

CallScope::CallScope(const FunctionDeclarationPtr& literal, ClassObject* owner)
    : Reflected(DeferredName()), m_literal(literal)
{
    // The kind first: linking a call scope changes no lookup that was kept. A scope just made
    // is in no owner chain, so the link needs none of the checks of ClassObject::SetOwner.
    AddKind(KIND_CALL_SCOPE);
    m_owner = owner;
}

CallScope::~CallScope() = default;

CallScope::Branch* CallScope::Branch::s_innermost = nullptr;

util::String CallScope::NameFor(const FunctionDeclaration& literal)
{
    return "[function closure: " + literal.ToCode() + "]";
}

util::String CallScope::MakeName() const
{
    return NameFor(*m_literal);
}

// The literal's names are distinct unless it said otherwise; a duplicate fails AddVariable's
// assertion.
void CallScope::AddParameters(const ObjectList& args)
{
    const util::StringList& names = m_literal->GetArgNames();
    const std::vector<uint32_t>& hashes = m_literal->GetArgHashes();
    const bool distinct = m_literal->HasDistinctArgNames();
    m_params.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        const VariablePtr var(new Variable(names[i], args[i], true, hashes[i]));
        if (distinct)
            AddAbsentVariable(var);
        else
            AddVariable(var);
        m_params.push_back(var.Get());
    }
    m_paramStamp = GetStamp();
}

bool CallScope::Recycle()
{
    if (GetRefCount() != 1 || m_running || GetStamp() != m_paramStamp || !GetInfixList().empty() ||
        CountObservers() != m_params.size())
        return false;
    for (const Variable* var : m_params)
        if (var->GetRefCount() != 1)
            return false;
    for (Variable* var : m_params)
        var->Unbind();
    return true;
}

void CallScope::Reuse(ClassObject* owner, const ObjectList& args)
{
    if (GetOwnerPtr() != owner)
        m_owner = owner;
    for (size_t i = 0; i < m_params.size(); ++i)
        m_params[i]->Rebind(args[i]);
}

// A scope held only here dies with the hold; one with other holders is looked over unless its
// call still runs.
void CallScope::Release(ReflectedPtr& scope)
{
    Reflected* const object = scope.Get();
    CallScope* callScope =
        object && object->GetRefCount() > 1 ? ObjectCast<CallScope>(object) : nullptr;
    if (callScope && !callScope->m_running && MayReachItself(*callScope) &&
        !Lookover(*callScope).IsHeldFromOutside())
        RemoveMembers(*callScope);
    // A scope that others still hold only loses this hold (a scope is no function whose
    // closure would need looking over).
    if (object && object->GetRefCount() > 1)
    {
        scope.Reset(nullptr);
        return;
    }
    ObjectPtr last(scope);
    scope.Reset(nullptr);
    ReleaseIteratively(last);
}

} // namespace script
