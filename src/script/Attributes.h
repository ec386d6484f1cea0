#pragma once

#include "script/Variable.h"
#include "util/CallbackSet.h"
#include "util/ClassTracker.h"
#include "util/ReentrantOrderedSet.h"

namespace script
{

// Base of every attribute: a variable that derives its native value from each new script
// value, and is re-evaluated every frame while bound to a function of no arguments.
class AbstractAttrib : public Variable
{
public:
    using CalcSet = util::ReentrantOrderedSet<util::WeakPtr<AbstractAttrib>>;

    AbstractAttrib(const util::String& name, const ObjectPtr& value, bool isConstant);
    ~AbstractAttrib() override;

    void SetValue(const ObjectPtr& value) override;
    // Whether the current value counts as the attribute's default.
    bool IsDefault() const override = 0;
    // Derives the native value from the script value, calling a function of no arguments.
    virtual void CalcValueFromObject() = 0;

    void AddToCalcSet();
    void RemoveFromCalcSet();
    // Set while the attribute is bound by scene code: its passes run as scene code.
    const SceneMarkPtr& GetSceneMark() const { return m_sceneMark; }

    // Re-evaluates every bound attribute; a failing one is reported and the pass goes on.
    static void CalcAll();

    static CalcSet s_calcSet;

private:
    SceneMarkPtr m_sceneMark;
};

using AbstractAttribPtr = util::SharedPtr<AbstractAttrib>;

// Objects called once per frame, for state that is polled rather than set.
class PokeMeOncePerFrame : public util::ClassTracker<PokeMeOncePerFrame>
{
public:
    ~PokeMeOncePerFrame() noexcept(false) override;

    virtual void Poke() = 0;

    // Pokes every live object; a failing one is reported and the pass goes on.
    static void PokeAll();
};

// An attribute holding a script function that the system calls on events.
class FunctionAttrib : public AbstractAttrib
{
public:
    FunctionAttrib(const util::String& name, const ObjectPtr& function);
    ~FunctionAttrib() override;

    void SetValue(const ObjectPtr& value) override;
    bool IsDefault() const override;
    void CalcValueFromObject() override;

    util::CallbackSet& GetCallbacks() { return m_callbacks; }

private:
    ObjectPtr m_defaultValue;
    util::CallbackSet m_callbacks;
};

using FunctionAttribPtr = util::SharedPtr<FunctionAttrib>;

// The one shared function (e)=>{} that event handlers hold by default.
ObjectPtr EmptyFunctionOfE();

} // namespace script

#include "script/TypedAttributes.h"
