#pragma once

#include "script/ClassObject.h"
#include "script/Infix.h"
#include "util/ClassTracker.h"

#include <cstdint>
#include <vector>

namespace script
{

class ReflectedSerializer;

// A class object with a script name and the infix operators declared in it.
class Reflected : public ClassObject, public util::ClassTracker<Reflected>
{
public:
    using InfixList = std::vector<InfixPtr>;

    // The script name of the parser's root scope.
    static const char* const s_rootName;

    // The owner only serves lookups; membership comes with AddReflectedChild.
    Reflected(const util::String& name, util::WeakPtr<ClassObject> owner);
    ~Reflected() override;

    util::String ToString() const override;
    // Write and read the member variables; objects with keys of their own override them.
    virtual void Serialize(ReflectedSerializer& serializer) const;
    virtual void Deserialize(const ReflectedSerializer& serializer);

    const util::String& GetReflectedName() const
    {
        if (m_nameDeferred)
            ResolveName();
        return m_name;
    }
    // Only while the object has no owner.
    void SetReflectedName(const util::String& name);

    // Makes the child a constant member of this scope under its name, or under the name with
    // "_" and a random number appended while that name is taken here.
    void AddReflectedChild(ReflectedPtr child);
    // Adds the object to the parser's root scope, creating the parser if needed.
    static void Publish(ReflectedPtr object);

    // Commands and read-only values published to script. Every name becomes a constant
    // member; a name already taken here, in any letter case, fails AddVariable's assertion.
    using ClassObject::AddCmd;
    using ClassObject::AddCmd1;
    using ClassObject::AddCmd2;
    void AddCmd(const util::String& name, const IntrinsicCmd::Callable& callable);
    void AddCmd1(const util::String& name, const IntrinsicCmd1::Callable& callable);
    void AddCmd2(const util::String& name, const IntrinsicCmd2::Callable& callable);
    void AddVoidCmd(const util::String& name, const std::function<void()>& function);
    void AddVoidCmd1(const util::String& name,
                     const std::function<void(const ObjectPtr&, const Settings&)>& function);
    void AddVoidCmd2(
        const util::String& name,
        const std::function<void(const ObjectPtr&, const ObjectPtr&, const Settings&)>& function);
    // The argument is converted to a text first ("Not a string" otherwise).
    void AddStringCmd(const util::String& name,
                      const std::function<void(const util::String&)>& function);
    // Member functions of this object's class C (code assertion "ptr" when it is not a C);
    // defined in script/Commands.h.
    template <class C> void AddMemberCmd(const util::String& name, void (C::*method)());
    template <class C, class R> void AddMemberCmd(const util::String& name, R (C::*method)());
    template <class C, class R> void AddMemberCmd(const util::String& name, R (C::*method)() const);
    template <class C, class Arg>
    void AddMemberCmd1(const util::String& name, ObjectPtr (C::*method)(const Arg&));
    template <class C, class Arg>
    void AddMemberVoidCmd1(const util::String& name, void (C::*method)(const Arg&));
    // A value scripts can read but not assign; publishing again replaces it.
    void SetMember(const util::String& name, const util::String& value);
    void SetMember(const util::String& name, float value);

    // Declares an operator unless one with the same keywords exists.
    void AddInfix(const InfixPtr& infix);
    const InfixList& GetInfixList() const { return m_infixList; }
    // The operator that splits the pattern, searched here and in the owners; null for none.
    InfixPtr GetInfix(const util::StringList& pattern) const;
    // The fewest keywords of the operators here and in the owners: a pattern of fewer entries
    // matches none of them. 0 when an owner is no Reflected, which GetInfix reports.
    size_t FewestInfixKeywordsInReach() const;

protected:
    // A scope whose name costs work to build (a call scope's) takes it from MakeName when the
    // name is first read.
    struct DeferredName
    {
    };
    explicit Reflected(DeferredName);
    virtual util::String MakeName() const;

private:
    template <class C> C* CastForMemberCmd();
    void ResolveName() const;
    // The owner's operator for the pattern, null for none or without an owner.
    InfixPtr GetInheritedInfix(const util::StringList& pattern) const;

    mutable util::String m_name;
    mutable bool m_nameDeferred = false;
    InfixList m_infixList;
    // Of the operators here: a pattern of fewer entries matches none of them.
    size_t m_fewestInfixKeywords = SIZE_MAX;
};

template <> struct KindOf<Reflected>
{
    static const uint32_t value = KIND_REFLECTED;
};

util::String FirstKeywordOfInfix(const InfixPtr& infix);
util::String LastKeywordOfInfix(const InfixPtr& infix);
// Whether the keywords can be laid over the whole pattern, a slot taking one or more entries.
bool MatchInfixPattern(const util::StringList& keywords, const util::StringList& pattern);

} // namespace script

#include "script/Commands.h"
