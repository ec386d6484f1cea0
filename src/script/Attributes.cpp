/*
 * Keeps function-bound attributes up to date and polls objects once a frame.
 * AbstractAttrib::SetValue decides whether an attribute sits in the shared s_calcSet; CalcAll
 * walks that set and runs CalcValueFromObject again under the scene mark kept at binding. PokeAll
 * makes a similar pass over the tracked live objects. Both passes catch what one entry throws, so
 * the rest still run, and each has its own flag against being started inside itself.
 */
#include "script/Attributes.h"

#include "script/Expressions.h"
#include "script/Reflected.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"

#include <vector>

namespace script
{

AbstractAttrib::CalcSet AbstractAttrib::s_calcSet;

// Derives nothing and binds nothing here: CalcValueFromObject is pure at this level and cannot be
// called before the derived class is built.
AbstractAttrib::AbstractAttrib(const util::String& name, const ObjectPtr& value, bool isConstant)
    : Variable(name, value, isConstant)
{
}

AbstractAttrib::~AbstractAttrib() = default;

// A function whose result the attribute refused has been replaced by a plain value inside
// CalcValueFromObject; it is not bound.
void AbstractAttrib::SetValue(const ObjectPtr& value)
{
    if (value == m_value)
        return;
    Variable::SetValue(value);
    CalcValueFromObject();
    // The calculation may have swapped m_value, so this test comes after it and compares again
    // with the value passed in.
    if (IsFunctionOfNoArguments(value) && m_value == value)
    {
        m_sceneMark = SceneCode::GetMark();
        AddToCalcSet();
    }
    else
    {
        m_sceneMark.Reset(nullptr);
        RemoveFromCalcSet();
    }
}

void AbstractAttrib::AddToCalcSet()
{
    s_calcSet.insert(util::WeakPtr<AbstractAttrib>(this));
}

void AbstractAttrib::RemoveFromCalcSet()
{
    s_calcSet.erase(util::WeakPtr<AbstractAttrib>(this));
}

namespace
{

// A bound function may run script whose update starts another pass; that one returns.
class PassGuard
{
public:
    // m_entered reads the flag before the body sets it. For the outer guard false gives true, and
    // its destructor clears the flag; for a nested one true gives false, and the flag is left to
    // the outer guard.
    explicit PassGuard(bool& running) : m_running(running), m_entered(!running)
    {
        m_running = true;
    }
    ~PassGuard()
    {
        if (m_entered)
            m_running = false;
    }
    PassGuard(const PassGuard&) = delete;
    PassGuard& operator=(const PassGuard&) = delete;

    bool Entered() const { return m_entered; }

private:
    bool& m_running;
    const bool m_entered;
};

bool s_calcAllRunning = false;
bool s_pokeAllRunning = false;

void CalcEntry(const util::WeakPtr<AbstractAttrib>& entry)
{
    util::LockPtr<AbstractAttrib> attribute(entry);
    // The attribute's destructor leaves the set alone, so an entry that outlives its attribute is
    // dropped here.
    if (!attribute)
    {
        AbstractAttrib::s_calcSet.erase(entry);
        return;
    }
    try
    {
        const SceneCode::Scope scene(attribute->GetSceneMark());
        attribute->CalcValueFromObject();
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, WHERE);
    }
    catch (...)
    {
        util::ReportUnknownException(WHERE);
    }
}

} // namespace

void AbstractAttrib::CalcAll()
{
    const PassGuard guard(s_calcAllRunning);
    if (!guard.Entered())
        return;
    const util::ProfileScope profile("AbstractAttrib::CalcAll");
    const CalcSet::ScopedLock lock(s_calcSet);
    for (const util::WeakPtr<AbstractAttrib>& entry : s_calcSet)
        CalcEntry(entry);
}

PokeMeOncePerFrame::~PokeMeOncePerFrame() noexcept(false) = default;

// Objects made or destroyed by a Poke change the live set: each one is looked up again
// before it is poked, so a destroyed one is never reached.
void PokeMeOncePerFrame::PokeAll()
{
    const PassGuard guard(s_pokeAllRunning);
    if (!guard.Entered())
        return;
    const util::ProfileScope profile("PokeMe::PokeAll");
    PROFILE2_SECTION("PokeMe::PokeAll");
    std::vector<ClassTracker<PokeMeOncePerFrame>*> objects;
    objects.reserve(s_instances.size());
    for (ClassTracker<PokeMeOncePerFrame>* object : s_instances)
        objects.push_back(object);
    for (ClassTracker<PokeMeOncePerFrame>* object : objects)
    {
        if (!(s_instances.find(object) != s_instances.end()))
            continue;
        try
        {
            static_cast<PokeMeOncePerFrame*>(object)->Poke();
        }
        catch (const std::exception& e)
        {
            util::ReportException(e, WHERE);
        }
        catch (...)
        {
            util::ReportUnknownException(WHERE);
        }
    }
}

FunctionAttrib::FunctionAttrib(const util::String& name, const ObjectPtr& function)
    : AbstractAttrib(name, function, false), m_defaultValue(function)
{
}

FunctionAttrib::~FunctionAttrib() = default;

void FunctionAttrib::SetValue(const ObjectPtr& value)
{
    // The base returns early when the value is already held; the callbacks run even then.
    AbstractAttrib::SetValue(value);
    m_callbacks.CallAll();
}

bool FunctionAttrib::IsDefault() const
{
    // No value, null or a bad value counts as default, as does the very function given at
    // construction.
    return !m_value || m_value->IsKind(KIND_NULL | KIND_BAD) || m_value == m_defaultValue;
}

// Empty, so the function is stored without being called. One of no arguments still joins the calc
// set, where a pass does nothing for it.
void FunctionAttrib::CalcValueFromObject() {}

ObjectPtr EmptyFunctionOfE()
{
    // Made on the first call and kept, so attributes constructed with it compare against the same
    // object in IsDefault.
    static const ObjectPtr s_function(
        new Function(ReflectedPtr(), util::StringList{"e"}, CodeBlockPtr(new CodeBlock())));
    return s_function;
}

} // namespace script
