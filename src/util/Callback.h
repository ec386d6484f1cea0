#pragma once

#include "util/HashSet_Closed.h"
#include "util/Pointee.h"

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>

#include <type_traits>
#include <utility>

namespace util
{

class Callback;
template <class Arg> class CallbackArg;

// A holder of callbacks, told when the owner of a callback it holds has died.
class CallbackObserver
{
public:
    virtual void OnCallbackDeath(Callback* callback) = 0;

protected:
    ~CallbackObserver() = default;
};

// The same for one-argument callbacks.
template <class Arg> class CallbackArgObserver
{
public:
    virtual void OnCallbackDeath(CallbackArg<Arg>* callback) = 0;

protected:
    ~CallbackArgObserver() = default;
};

// A reference-counted call tied to an owner. It watches the owner weakly: once the owner has
// died it is inert, and at that death every registered holder is told so that it lets go.
// Self is the callback class itself, Observer the interface of its holders.
template <class Self, class Signature, class Observer> class BasicCallback : public Pointee
{
public:
    // Registered on the owner after m_obj, so that m_obj is already null when it is told.
    class InvalidationCallbackObject : public PointeeObserver
    {
    public:
        explicit InvalidationCallbackObject(BasicCallback* parent) : m_parent(parent) {}

        void OnPointeeDeath(Pointee*) override
        {
            CODE_ASSERT(m_parent->m_obj.Get() == NULL);
            // Held while the holders drop their references; the last one may go at the end.
            const WeakPtr<Pointee> parent(m_parent);
            const LockPtr<Pointee> hold(parent);
            Self* callback = static_cast<Self*>(m_parent);
            for (Observer* holder : m_observers)
                holder->OnCallbackDeath(callback);
        }

    private:
        friend class BasicCallback;

        HashSet_Closed<Observer*> m_observers;
        BasicCallback* m_parent;
    };

    BasicCallback(const boost::function<Signature>& function, Pointee* obj)
        : m_function(function), m_obj(obj), m_invalidation(this)
    {
        CODE_ASSERT(obj);
        obj->AddObserver(&m_invalidation);
    }
    BasicCallback(const BasicCallback&) = delete;
    BasicCallback& operator=(const BasicCallback&) = delete;

    // Holders are not told; a dead owner is not touched.
    ~BasicCallback() override
    {
        if (Pointee* owner = m_obj.Get())
            owner->RemoveObserver(&m_invalidation);
    }

    // Weak handles to the callback itself register through the Pointee ones.
    using Pointee::AddObserver;
    using Pointee::RemoveObserver;
    void AddObserver(Observer* holder) { m_invalidation.m_observers.insert(holder); }
    void RemoveObserver(Observer* holder) { m_invalidation.m_observers.erase(holder); }

protected:
    // Runs the function unless the owner has died. The owner is held for the call, and so
    // is the callback, since the function may drop the last reference to either.
    template <class... Args> void Invoke(Args&&... args)
    {
        if (!m_obj.Get())
            return;
        const WeakPtr<Pointee> self(this);
        const LockPtr<Pointee> selfHold(self);
        const LockPtr<Pointee> ownerHold(m_obj);
        m_function(std::forward<Args>(args)...);
    }

private:
    boost::function<Signature> m_function;
    WeakPtr<Pointee> m_obj;
    InvalidationCallbackObject m_invalidation;
};

// An argument-less callback, held by callback sets through CallbackPtr.
class Callback : public BasicCallback<Callback, void(), CallbackObserver>
{
public:
    Callback(const boost::function<void()>& function, Pointee* obj) : BasicCallback(function, obj)
    {
    }

    void Call() { Invoke(); }
};

using CallbackPtr = SharedPtr<Callback>;

// A callback that takes one argument, by value.
template <class Arg>
class CallbackArg : public BasicCallback<CallbackArg<Arg>, void(Arg), CallbackArgObserver<Arg>>
{
public:
    CallbackArg(const boost::function<void(Arg)>& function, Pointee* obj)
        : CallbackArg::BasicCallback(function, obj)
    {
    }

    void Call(Arg argument) { this->Invoke(std::move(argument)); }
};

namespace detail
{
// Keeps a parameter out of template deduction, so that null and derived pointers convert.
template <class T> struct NonDeduced
{
    using Type = T;
};
} // namespace detail

// Binds a method to its object, which becomes the owner of the callback.
template <class T>
CallbackPtr MakeCallback(void (T::*method)(), typename detail::NonDeduced<T>::Type* obj)
{
    return CallbackPtr(new Callback(boost::bind(method, obj), obj));
}

// The same with one argument fixed now; the callback keeps its own copy of it.
template <class T, class A>
CallbackPtr MakeCallback(void (T::*method)(A), typename detail::NonDeduced<T>::Type* obj,
                         const std::decay_t<A>& argument)
{
    return CallbackPtr(new Callback(boost::bind(method, obj, argument), obj));
}

} // namespace util
