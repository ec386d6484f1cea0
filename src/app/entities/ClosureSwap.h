#pragma once

#include "script/Objects.h"
#include "script/Reflected.h"

namespace app
{

// Runs a handler in an entity's scope: the function's closure is the entity until the call
// ends, then what it was, so that the entity does not hold itself through its handler.
class ClosureSwap
{
public:
    ClosureSwap(script::Function& function, const script::ReflectedPtr& closure)
        : m_function(function), m_old(function.GetClosure())
    {
        m_function.SetClosure(closure);
    }
    ~ClosureSwap() { m_function.SetClosure(m_old); }
    ClosureSwap(const ClosureSwap&) = delete;
    ClosureSwap& operator=(const ClosureSwap&) = delete;

private:
    script::Function& m_function;
    script::ReflectedPtr m_old;
};

} // namespace app
