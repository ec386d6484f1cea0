#pragma once

#include "script/Reflected.h"

namespace script
{

// The scope of one call of a script function. A function defined in the call and stored in
// its scope holds that scope as its closure, and the scope holds the function: a cycle that
// plain reference counts never free. Whenever a holder lets go of a call scope, the values it
// reaches are looked over; when nothing outside them still holds it, its members go, which
// frees the whole cycle. A closure that escapes holds the scope from outside and keeps it.
class CallScope : public Reflected
{
public:
    // The scope of a call of a function made from the literal; named after the literal's
    // code, "[function closure: " + code + "]", when the name is first read.
    CallScope(const FunctionDeclarationPtr& literal, ClassObject* owner);
    ~CallScope() override;
    VEXO_FREE_LIST_ALLOCATION(CallScope)

    // Lets go of the hold; the handle is null afterwards.
    static void Release(ReflectedPtr& scope);

    // Set while the call runs: the scope is held from outside then, and looked over once the
    // call lets go of it.
    void SetRunning(bool running) { m_running = running; }

    // The parameters of the call, one member each, in the order of the literal's names.
    void AddParameters(const ObjectList& args);
    // Lets go of what the scope holds as its end would, when nothing can tell the scope was
    // kept: held by the caller alone, watched only by its parameters, no member added or
    // removed since them and no operator declared. False, and nothing changes, otherwise.
    bool Recycle();
    // A recycled scope as a new call's scope: the same members, the arguments as values.
    // The arguments are not null.
    void Reuse(ClassObject* owner, const ObjectList& args);

    // How many values the look-over visits at most; a larger scope is left to its holders.
    static const size_t s_maxVisits = 10000;

    // The name of the scope of a call of a function made from the literal.
    static util::String NameFor(const FunctionDeclaration& literal);

    // A braced branch whose body leaves its scope alone runs in the scope it was entered
    // from, without a call scope of its own. Scripts cannot tell the two apart (the object
    // counts aside) but by a report that names the scope a lookup failed in, which names the
    // branch's scope as before. Held while the branch runs; branches nest.
    class Branch
    {
    public:
        Branch(const ClassObject* scope, const FunctionDeclaration* literal)
            : m_scope(scope), m_literal(literal), m_outer(s_innermost)
        {
            s_innermost = this;
        }
        ~Branch() { s_innermost = m_outer; }
        Branch(const Branch&) = delete;
        Branch& operator=(const Branch&) = delete;

    private:
        friend class CallScope;
        const ClassObject* const m_scope;
        const FunctionDeclaration* const m_literal;
        Branch* const m_outer;
        // Script runs on the main thread only.
        static Branch* s_innermost;
    };
    // The literal of the branch that runs in the scope in place of its own call scope; null
    // when the scope is not standing in for one. Only the innermost branch can be running
    // in its scope: the ones it entered from wait for it.
    static const FunctionDeclaration* BranchRunningIn(const ClassObject* scope)
    {
        const Branch* branch = Branch::s_innermost;
        return branch && branch->m_scope == scope ? branch->m_literal : nullptr;
    }

protected:
    util::String MakeName() const override;

private:
    const FunctionDeclarationPtr m_literal;
    bool m_running = false;
    // Held by the members.
    std::vector<Variable*> m_params;
    // The stamp once the parameters were in; 0 when they failed.
    uint64_t m_paramStamp = 0;
};

template <> struct KindOf<CallScope>
{
    static const uint32_t value = KIND_CALL_SCOPE;
};

} // namespace script
