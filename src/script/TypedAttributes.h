#pragma once

#include "script/Attributes.h"
#include "script/ClassObject.h"
#include "script/ValueConversions.h"
#include "util/Callback.h"
#include "util/CallbackSet.h"

#include <memory>

namespace script
{

// Script forms of the attribute types that have no conversion of their own, in the shapes
// ObjectToValue reads back: lists of their components, a matrix in storage order.
ObjectPtr ToObject(const math::Vec2i& value);
ObjectPtr ToObject(const math::Vec4& value);
ObjectPtr ToObject(const math::Mat3& value);

template <class T> class AttribHandle;

// A setting of type T published to script. Every new script value is converted to T (called
// first when it is a function of no arguments); a value that does not convert is refused
// and the script value is put back to the native one. Where the native value lives is the
// derived class's business. Equality is exact: -0 equals 0, NaN equals nothing.
template <class T> class TAttrib : public AbstractAttrib
{
public:
    using ArgCallbackPtr = util::SharedPtr<util::CallbackArg<T>>;

    TAttrib(const util::String& name, const T& defaultValue);
    // Without a default: HasDefaultValue answers false and ResetToDefault does nothing.
    explicit TAttrib(const util::String& name);
    ~TAttrib() override;

    using AbstractAttrib::SetValue;
    // A raw pointer would silently become a bool.
    void SetValue(const Object* value) = delete;

    bool HasDefaultValue() const override { return m_hasDefaultValue; }
    // From now on the value is never reset and always saved; it stays as it is.
    void ClearDefaultValue() { m_hasDefaultValue = false; }
    // A default other than the first value; the value stays as it is.
    void SetDefaultValue(const T& value)
    {
        m_defaultValue = value;
        m_hasDefaultValue = true;
    }
    void ResetToDefault() override;
    bool IsDefault() const override;
    void CalcValueFromObject() override;

    // The native value; hides the variable's script value, reached as Variable::GetValue.
    virtual T GetValue() const = 0;
    // The one place where the native value changes; runs the callbacks on a change.
    virtual void SetValue(const T& value) = 0;

    T Get() const { return GetValue(); }
    // The setter for native code: also replaces the script value, ending a binding.
    void Set(const T& value);
    T GetDefaultValue() const;

    // Called after every change of the native value, in the order added.
    void AddCallback(const util::CallbackPtr& callback);
    // Called after those, with the value before the change.
    void AddArgCallback(const ArgCallbackPtr& callback);

    static bool Equal(const T& a, const T& b) { return a == b; }

protected:
    void CallCallbacks(const T& oldValue);

private:
    void StoreScriptForm();

    struct Callbacks
    {
        util::CallbackSet plain;
        util::CallbackArgSet<T> withOldValue;
    };

    // Made with the first callback: most attributes never get one, and a loaded scene has
    // millions of attributes.
    std::unique_ptr<Callbacks> m_callbacks;
    bool m_hasDefaultValue;
    T m_defaultValue;
    // Set while the script form of the native value is stored: converting it back could
    // only find the same value (or, for NaN, a false change).
    bool m_storingScriptForm;
};

// The ordinary typed attribute: it keeps the native value itself.
template <class T> class Attrib : public TAttrib<T>
{
public:
    Attrib(const util::String& name, const T& defaultValue)
        : TAttrib<T>(name, defaultValue), m_value(defaultValue)
    {
    }
    explicit Attrib(const util::String& name) : TAttrib<T>(name), m_value() {}
    ~Attrib() override;

    // Makes the attribute a member of the owner (a name taken in any letter case fails the
    // owner's data assertion) and returns the handle the owner keeps.
    static AttribHandle<T> Create(ClassObject* owner, const util::String& name,
                                  const T& defaultValue);

    using TAttrib<T>::SetValue;
    T GetValue() const override { return m_value; }
    void SetValue(const T& value) override;

private:
    T m_value;
};

// The member in which an owner keeps one of its typed attributes.
template <class T> class AttribHandle
{
public:
    using AttribPtr = util::SharedPtr<TAttrib<T>>;

    AttribHandle() = default;
    explicit AttribHandle(const AttribPtr& attribute) : m_attribute(attribute) {}

    // Sets the value through the attribute's Set.
    AttribHandle& operator=(const T& value)
    {
        m_attribute->Set(value);
        return *this;
    }

    TAttrib<T>* operator->() const { return m_attribute.operator->(); }
    TAttrib<T>& operator*() const { return *m_attribute; }
    explicit operator bool() const { return bool(m_attribute); }
    const AttribPtr& GetPtr() const { return m_attribute; }

    T Get() const { return m_attribute->GetValue(); }
    bool Differs(const T& value) const
    {
        return !TAttrib<T>::Equal(m_attribute->GetValue(), value);
    }
    bool operator!=(const T& value) const { return Differs(value); }

private:
    AttribPtr m_attribute;
};

// Attrib<T>::Create with T taken from the default.
template <class T>
AttribHandle<T> CreateAttrib(ClassObject* owner, const util::String& name, const T& defaultValue)
{
    return Attrib<T>::Create(owner, name, defaultValue);
}

template <class T>
TAttrib<T>::TAttrib(const util::String& name, const T& defaultValue)
    : AbstractAttrib(name, ToObject(defaultValue), false), m_hasDefaultValue(true),
      m_defaultValue(defaultValue), m_storingScriptForm(false)
{
}

template <class T>
TAttrib<T>::TAttrib(const util::String& name)
    : AbstractAttrib(name, ToObject(T()), false), m_hasDefaultValue(false), m_defaultValue(),
      m_storingScriptForm(false)
{
}

template <class T> TAttrib<T>::~TAttrib() = default;

template <class T> void TAttrib<T>::ResetToDefault()
{
    if (!HasDefaultValue())
        return;
    const T defaultValue = GetDefaultValue();
    if (Equal(defaultValue, GetValue()))
        return;
    SetValue(defaultValue);
    StoreScriptForm();
}

template <class T> bool TAttrib<T>::IsDefault() const
{
    return HasDefaultValue() && Equal(GetValue(), GetDefaultValue());
}

// Only bad data is refused here; a broken rule of the code goes on to the caller.
template <class T> void TAttrib<T>::CalcValueFromObject()
{
    if (m_storingScriptForm)
        return;
    try
    {
        const Settings settings;
        const ObjectPtr value = EvaluateIfFunction(Variable::GetValue(), settings);
        SetValue(ObjectToValue<T>(value));
    }
    catch (const BadDataException& e)
    {
        util::ReportException(e, WHERE);
        logging::Log(logging::LOG_WARNING, GetName() + " was bound to bad type");
        StoreScriptForm();
    }
}

template <class T> void TAttrib<T>::Set(const T& value)
{
    if (Equal(value, GetValue()))
        return;
    SetValue(value);
    StoreScriptForm();
}

template <class T> T TAttrib<T>::GetDefaultValue() const
{
    CODE_ASSERT(HasDefaultValue());
    return m_defaultValue;
}

template <class T> void TAttrib<T>::AddCallback(const util::CallbackPtr& callback)
{
    if (!m_callbacks)
        m_callbacks.reset(new Callbacks());
    m_callbacks->plain.Add(callback);
}

template <class T> void TAttrib<T>::AddArgCallback(const ArgCallbackPtr& callback)
{
    if (!m_callbacks)
        m_callbacks.reset(new Callbacks());
    m_callbacks->withOldValue.Add(callback);
}

template <class T> void TAttrib<T>::CallCallbacks(const T& oldValue)
{
    if (!m_callbacks)
        return;
    m_callbacks->plain.CallAll();
    m_callbacks->withOldValue.CallAll(oldValue);
}

template <class T> void TAttrib<T>::StoreScriptForm()
{
    m_storingScriptForm = true;
    try
    {
        AbstractAttrib::SetValue(ToObject(GetValue()));
    }
    catch (...)
    {
        m_storingScriptForm = false;
        throw;
    }
    m_storingScriptForm = false;
}

template <class T> Attrib<T>::~Attrib() = default;

template <class T>
AttribHandle<T> Attrib<T>::Create(ClassObject* owner, const util::String& name,
                                  const T& defaultValue)
{
    CODE_ASSERT(owner);
    const AttribHandle<T> handle(
        typename AttribHandle<T>::AttribPtr(new Attrib<T>(name, defaultValue)));
    owner->AddVariable(VariablePtr(handle.GetPtr()));
    return handle;
}

template <class T> void Attrib<T>::SetValue(const T& value)
{
    if (TAttrib<T>::Equal(value, m_value))
        return;
    const T oldValue = m_value;
    m_value = value;
    this->CallCallbacks(oldValue);
}

// The ten value types of attributes, instantiated once in TypedAttributes.cpp.
#define VEXO_TYPED_ATTRIB_TYPES(X)                                                                 \
    X(bool)                                                                                        \
    X(int)                                                                                         \
    X(unsigned int)                                                                                \
    X(float)                                                                                       \
    X(util::String)                                                                                \
    X(math::Vec2)                                                                                  \
    X(math::Vec2i)                                                                                 \
    X(math::Vec3)                                                                                  \
    X(math::Vec4)                                                                                  \
    X(math::Mat3)

#define VEXO_EXTERN_TYPED_ATTRIB(T)                                                                \
    extern template class TAttrib<T>;                                                              \
    extern template class Attrib<T>;
VEXO_TYPED_ATTRIB_TYPES(VEXO_EXTERN_TYPED_ATTRIB)
#undef VEXO_EXTERN_TYPED_ATTRIB

} // namespace script
