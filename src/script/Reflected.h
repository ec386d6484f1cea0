#pragma once

#include "script/ClassObject.h"
#include "script/Infix.h"
#include "util/ClassTracker.h"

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

    const util::String& GetReflectedName() const { return m_name; }
    // Only while the object has no owner.
    void SetReflectedName(const util::String& name);

    // Makes the child a constant member of this scope under its name, or under the name with
    // "_" and a random number appended while that name is taken here.
    void AddReflectedChild(ReflectedPtr child);

    // Declares an operator unless one with the same keywords exists.
    void AddInfix(const InfixPtr& infix);
    const InfixList& GetInfixList() const { return m_infixList; }
    // The operator that splits the pattern, searched here and in the owners; null for none.
    InfixPtr GetInfix(const util::StringList& pattern) const;

private:
    util::String m_name;
    InfixList m_infixList;
};

util::String FirstKeywordOfInfix(const InfixPtr& infix);
util::String LastKeywordOfInfix(const InfixPtr& infix);
// Whether the keywords can be laid over the whole pattern, a slot taking one or more entries.
bool MatchInfixPattern(const util::StringList& keywords, const util::StringList& pattern);

} // namespace script
