#pragma once

#include "logging/Log.h"
#include "util/Assert.h"

#include <algorithm>
#include <stack>
#include <vector>

namespace util
{

// Anything drawing code binds around its work.
class AbstractBinder
{
public:
    // Pointee's destructor may throw, and binders derive from both.
    virtual ~AbstractBinder() noexcept(false) = default;
    virtual void Bind() const = 0;
    virtual void Unbind() const = 0;
};

// Nesting binds for the objects of T, which share one stack: binding makes the object
// current and remembers the one before, unbinding makes that one current again. T says what
// "current" means through DoBind and DoUnbind.
template <class T> class StackedBind : public AbstractBinder
{
public:
    // An object still on the stack is taken off it, so that the stack never reaches a dead
    // object; unpaired binds are a fault of the caller, logged here.
    ~StackedBind() noexcept(false) override { LeaveStack(false); }

    void Bind() const override
    {
        DATA_ASSERT(s_stack.size() < 100);
        if (!s_stack.empty())
            s_stack.top()->DoUnbind();
        s_stack.push(this);
        DoBind();
    }

    void Unbind() const override
    {
        DATA_ASSERT(!s_stack.empty());
        DATA_ASSERT(s_stack.top() == this);
        s_stack.pop();
        DoUnbind();
        if (!s_stack.empty())
            s_stack.top()->DoBind();
    }

protected:
    virtual void DoBind() const = 0;
    virtual void DoUnbind() const = 0;

    // For T's destructor, while DoUnbind still reaches T: takes this object off the stack
    // and, when it was current, makes the entry below current, or nothing.
    void LeaveStack() const noexcept { LeaveStack(true); }

private:
    // A stack that can also find and drop every entry of one object.
    class Stack : public std::stack<const StackedBind*, std::vector<const StackedBind*>>
    {
    public:
        bool Contains(const StackedBind* entry) const
        {
            return std::find(this->c.begin(), this->c.end(), entry) != this->c.end();
        }
        void RemoveAll(const StackedBind* entry)
        {
            this->c.erase(std::remove(this->c.begin(), this->c.end(), entry), this->c.end());
        }
    };

    // The base's own destructor cannot reach DoUnbind any more: there, a current object with
    // nothing below it stays current in T's terms.
    void LeaveStack(bool canUnbind) const noexcept
    {
        if (!s_stack.Contains(this))
            return;
        const bool wasCurrent = s_stack.top() == this;
        s_stack.RemoveAll(this);
        try
        {
            logging::Log(logging::LOG_ERROR,
                         "A bound object was destroyed; it is taken off the bind stack");
            if (!wasCurrent)
                return;
            if (!s_stack.empty())
                s_stack.top()->DoBind();
            else if (canUnbind)
                DoUnbind();
        }
        catch (const std::exception& e)
        {
            ReportSwallowed(e, WHERE);
        }
        catch (...)
        {
            ReportUnknownSwallowed(WHERE);
        }
    }

    // Never destroyed: binders that die at exit still look at it.
    static Stack& s_stack;
};

template <class T> typename StackedBind<T>::Stack& StackedBind<T>::s_stack = *new Stack;

} // namespace util
