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

    // How many values the look-over visits at most; a larger scope is left to its holders.
    static const size_t s_maxVisits = 10000;

protected:
    util::String MakeName() const override;

private:
    const FunctionDeclarationPtr m_literal;
    bool m_running = false;
};

template <> struct KindOf<CallScope>
{
    static const uint32_t value = KIND_CALL_SCOPE;
};

} // namespace script
