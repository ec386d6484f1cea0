#pragma once

#include "script/Attributes.h"
#include "script/TypedAttributes.h"
#include "script/UserValues.h"

#include <functional>

namespace script
{

// Whether the script value is a plain value that converts to the native one; a binding or a
// value that does not convert is not.
template <class T> bool HoldsValue(const ObjectPtr& script, const T& value)
{
    if (!script || script->IsKind(KIND_ABSTRACT_FUNCTION | KIND_FUNCTION))
        return false;
    try
    {
        return TAttrib<T>::Equal(ObjectToValue<T>(script), value);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// Brings a change of the native value into the script value. The script form is a fresh
// object, so the base stores it; converting it back finds the native side already equal and
// writes nothing. An unchanged value costs one read and allocates nothing. A native value
// that only took the script value's assignment leaves whoever set it as they were.
template <class T> void PokeMirror(TAttrib<T>& attribute, T& lastSeen)
{
    const T value = attribute.GetValue();
    if (TAttrib<T>::Equal(value, lastSeen))
        return;
    lastSeen = value;
    const NativeValue native(HoldsValue(attribute.Variable::GetValue(), value));
    attribute.AbstractAttrib::SetValue(ToObject(value));
}

// Publishes a native variable that the system may change on its own. Script assignments
// write the variable at once; outside changes reach the script value at the next poll,
// without callbacks. The variable must outlive the attribute.
template <class T> class AttribRemotePoker : public TAttrib<T>, public PokeMeOncePerFrame
{
public:
    // The variable's value now becomes the default. The caller adds the attribute to its
    // owner.
    static util::SharedPtr<AttribRemotePoker<T>> Create(const util::String& name, T* variable);
    ~AttribRemotePoker() override;

    using TAttrib<T>::SetValue;
    T GetValue() const override { return *m_variable; }
    void SetValue(const T& value) override;
    void Poke() override;

private:
    AttribRemotePoker(const util::String& name, T* variable);

    T* const m_variable;
    T m_lastSeen;
};

// Publishes the setting on the owner under the name through an AttribRemotePoker, the setting
// set to the default first: its code keeps reading the plain variable at every use.
template <class T>
util::SharedPtr<TAttrib<T>> CreateMirror(ClassObject* owner, const util::String& name, T& setting,
                                         const T& defaultValue);

// Publishes a property of the object that owns the attribute, read through a getter and
// written through a setter. Like AttribRemotePoker, outside changes are found by polling.
template <class T, class C> class AttribGetSet : public TAttrib<T>, public PokeMeOncePerFrame
{
public:
    using Getter = std::function<T(C&)>;
    using Setter = std::function<void(C&, T)>;

    // Becomes a member of the object (a name taken there in any letter case fails its
    // assertion); the getter is not called until the first poll.
    static util::SharedPtr<TAttrib<T>> Create(C* object, const util::String& name,
                                              const T& defaultValue, const Getter& getter,
                                              const Setter& setter);
    ~AttribGetSet() override = default;

    using TAttrib<T>::SetValue;
    T GetValue() const override { return m_getter(*m_object); }
    // The last value seen stays: the next poll brings whatever the getter now answers.
    void SetValue(const T& value) override;
    void Poke() override;

private:
    AttribGetSet(C* object, const util::String& name, const T& defaultValue, const Getter& getter,
                 const Setter& setter)
        : TAttrib<T>(name, defaultValue), m_lastSeen(defaultValue), m_object(object),
          m_getter(getter), m_setter(setter)
    {
    }

    T m_lastSeen;
    C* const m_object;
    const Getter m_getter;
    const Setter m_setter;
};

template <class T>
AttribRemotePoker<T>::AttribRemotePoker(const util::String& name, T* variable)
    : TAttrib<T>(name, *variable), m_variable(variable), m_lastSeen(*variable)
{
}

template <class T> AttribRemotePoker<T>::~AttribRemotePoker() = default;

template <class T>
util::SharedPtr<AttribRemotePoker<T>> AttribRemotePoker<T>::Create(const util::String& name,
                                                                   T* variable)
{
    CODE_ASSERT(variable);
    return util::SharedPtr<AttribRemotePoker<T>>(new AttribRemotePoker<T>(name, variable));
}

// The argument callbacks get the value last seen, which skips a change made outside the
// attribute since the last poll.
template <class T> void AttribRemotePoker<T>::SetValue(const T& value)
{
    if (TAttrib<T>::Equal(value, GetValue()))
        return;
    const T oldValue = m_lastSeen;
    *m_variable = value;
    m_lastSeen = value;
    this->CallCallbacks(oldValue);
}

template <class T> void AttribRemotePoker<T>::Poke()
{
    PokeMirror<T>(*this, m_lastSeen);
}

template <class T>
util::SharedPtr<TAttrib<T>> CreateMirror(ClassObject* owner, const util::String& name, T& setting,
                                         const T& defaultValue)
{
    CODE_ASSERT(owner);
    setting = defaultValue;
    const util::SharedPtr<TAttrib<T>> attribute(AttribRemotePoker<T>::Create(name, &setting));
    owner->AddVariable(VariablePtr(attribute));
    return attribute;
}

template <class T, class C>
util::SharedPtr<TAttrib<T>> AttribGetSet<T, C>::Create(C* object, const util::String& name,
                                                       const T& defaultValue, const Getter& getter,
                                                       const Setter& setter)
{
    CODE_ASSERT(object && getter && setter);
    const util::SharedPtr<TAttrib<T>> attribute(
        new AttribGetSet<T, C>(object, name, defaultValue, getter, setter));
    object->AddVariable(VariablePtr(attribute));
    return attribute;
}

template <class T, class C> void AttribGetSet<T, C>::SetValue(const T& value)
{
    if (TAttrib<T>::Equal(value, GetValue()))
        return;
    const T oldValue = GetValue();
    m_setter(*m_object, value);
    this->CallCallbacks(oldValue);
}

template <class T, class C> void AttribGetSet<T, C>::Poke()
{
    PokeMirror<T>(*this, m_lastSeen);
}

extern template class AttribRemotePoker<bool>;
extern template class AttribRemotePoker<int>;
extern template class AttribRemotePoker<math::Vec2i>;

} // namespace script
