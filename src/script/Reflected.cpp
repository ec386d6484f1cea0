/*
 * Gives class objects a name, an owner and a list of infix operators, and finds the operator at
 * which an expression splits. A child joins a scope as a constant member under its own name, so
 * the name is settled before the owner is set. An operator lookup gathers the matches of one
 * scope, adds the single answer of its owner, which has asked the next owner in the same way, and
 * lets the lowest priority win. Equal priorities are settled by associativity.
 */
#include "script/Reflected.h"

#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/ReflectedSerializer.h"
#include "util/LexCast.h"
#include "util/Profiler2.h"
#include "util/Random.h"

#include <algorithm>
#include <climits>

#include <cmath>
#include <limits>
#include <utility>

namespace script
{

namespace
{
// Lets the assertion read as the rule it states.
template <class T> bool operator!(const util::WeakPtr<T>& pointer)
{
    return pointer.Get() == nullptr;
}
} // namespace

const char* const Reflected::s_rootName = "[ROOT]";

Reflected::Reflected(const util::String& name, util::WeakPtr<ClassObject> owner) : m_name(name)
{
    AddKind(KIND_REFLECTED);
    ClassObject::SetOwner(owner);
}

Reflected::~Reflected() = default;

Reflected::Reflected(DeferredName) : m_nameDeferred(true)
{
    AddKind(KIND_REFLECTED);
}

util::String Reflected::MakeName() const
{
    return m_name;
}

// Const because reading a name triggers it, hence the mutable fields. The flag falls only after
// MakeName returns, so a MakeName that throws is tried again at the next read, and one that calls
// GetReflectedName would recurse without end.
void Reflected::ResolveName() const
{
    m_name = MakeName();
    m_nameDeferred = false;
}

util::String Reflected::ToString() const
{
    return GetReflectedName();
}

void Reflected::Serialize(ReflectedSerializer& serializer) const
{
    SerializeTo::SerializeAttributes(serializer, *this);
}

void Reflected::Deserialize(const ReflectedSerializer& serializer)
{
    DeserializeAttributes(serializer, *this);
}

void Reflected::SetReflectedName(const util::String& name)
{
    DATA_ASSERT(!GetOwner());
    m_name = name;
    // Without this, a name still deferred would replace the given one at the first read.
    m_nameDeferred = false;
}

// The old owner loses the member that holds the child, found by value: a member found by
// name could be an unrelated one.
void Reflected::AddReflectedChild(ReflectedPtr child)
{
    PROFILE2_SECTION("Reflected::AddReflectedChild");
    child.Check();
    if (ClassObject* oldOwner = child->GetOwnerPtr())
    {
        // Removing the member can drop references: held keeps the old owner alive through these
        // calls, as the by-value parameter does for the child.
        const ClassObjectPtr held(oldOwner);
        if (const VariablePtr member = held->FindVariableWithValue(child.Get()))
            held->RemoveVariable(member->GetName());
        // SetReflectedName below asserts that there is no owner, so the link goes even when no
        // member held the child.
        child->SetOwner(util::WeakPtr<ClassObject>());
    }
    const util::String base = child->GetReflectedName();
    util::String name = base;
    util::Random random;
    // Each try starts again from base, so suffixes do not pile up: a taken "Door" becomes
    // "Door_57" and, if that is taken too, "Door_912" rather than "Door_57_912".
    while (HasVariable(name))
        name = base + "_" + util::ToString(random.GetUniformInt(0, INT_MAX));
    child->SetReflectedName(name);
    child->SetOwner(this);
    AddVariable(VariablePtr(new Variable(name, child, true)));
}

void Reflected::Publish(ReflectedPtr object)
{
    Parser::GetInstance()->GetRootScope()->AddReflectedChild(object);
}

void Reflected::AddInfix(const InfixPtr& infix)
{
    for (const InfixPtr& existing : m_infixList)
    {
        if (existing->GetKeywords() != infix->GetKeywords())
            continue;
        // The first definition stays in either case; only one that differs in priority,
        // associativity, function or argument count is worth a warning.
        const bool identical = existing->GetPriority() == infix->GetPriority() &&
                               existing->GetAssociativity() == infix->GetAssociativity() &&
                               existing->GetFunction() == infix->GetFunction() &&
                               existing->GetArgCount() == infix->GetArgCount();
        if (!identical)
            logging::Log(logging::LOG_WARNING, "Multiple definitions of same infix function");
        return;
    }
    m_infixList.push_back(infix);
    // Slots count too: {"", "+", ""} has three entries, and as a slot takes at least one pattern
    // entry, no shorter pattern can match.
    m_fewestInfixKeywords = std::min(m_fewestInfixKeywords, infix->GetKeywords().size());
}

namespace
{

// The candidates of the lowest priority and what their associativities have in common.
struct InfixCandidates
{
    double bestPriority = std::numeric_limits<double>::infinity();
    std::vector<InfixPtr> list;
    bool allLeft = true;
    bool allRight = true;

    void Add(const InfixPtr& infix)
    {
        list.push_back(infix);
        if (infix->IsLeftAssociative())
            allRight = false;
        else
            allLeft = false;
    }

    // Priorities 5, 3, 3, 7 offered in turn leave the two 3s: the first clears the list, the
    // second joins it, and 7 is turned away. NaN needs its own test, since both comparisons with
    // it are false and it would be added.
    void Offer(const InfixPtr& infix)
    {
        const double priority = infix->GetPriority();
        if (std::isnan(priority) || priority > bestPriority)
            return;
        if (priority < bestPriority)
        {
            list.clear();
            bestPriority = priority;
            allLeft = allRight = true;
        }
        Add(infix);
    }
};

int LastPositionOf(const util::StringList& pattern, const util::String& keyword)
{
    for (size_t i = pattern.size(); i-- > 0;)
        if (util::CaseInsensitiveEquals()(pattern[i], keyword))
            return int(i);
    return -1;
}

int FirstPositionOf(const util::StringList& pattern, const util::String& keyword)
{
    for (size_t i = 0; i < pattern.size(); ++i)
        if (util::CaseInsensitiveEquals()(pattern[i], keyword))
            return int(i);
    return int(pattern.size());
}

// Left-associative operators split at their last keyword: the latest one wins.
InfixPtr ChooseLeft(const std::vector<InfixPtr>& candidates, const util::StringList& pattern)
{
    // In {a, -, b, +, c} with "-" and "+" of equal priority, "-" is at 1 and "+" at 3, so "+" is
    // chosen and a - b stays together on its left. A tie keeps the earlier candidate.
    InfixPtr choice = candidates.front();
    int best = -1;
    for (const InfixPtr& candidate : candidates)
    {
        const int position = LastPositionOf(pattern, LastKeywordOfInfix(candidate));
        if (position > best)
        {
            best = position;
            choice = candidate;
        }
    }
    return choice;
}

// Right-associative operators split at their first keyword: the earliest one wins.
InfixPtr ChooseRight(const std::vector<InfixPtr>& candidates, const util::StringList& pattern)
{
    InfixPtr choice = candidates.front();
    int best = int(pattern.size());
    for (const InfixPtr& candidate : candidates)
    {
        const int position = FirstPositionOf(pattern, FirstKeywordOfInfix(candidate));
        if (position < best)
        {
            best = position;
            choice = candidate;
        }
    }
    return choice;
}

} // namespace

InfixPtr Reflected::GetInfix(const util::StringList& pattern) const
{
    // Most expressions are one item, shorter than every operator: then only the owners can
    // offer one, and the scope gathers no candidates of its own.
    if (pattern.size() < m_fewestInfixKeywords)
    {
        const InfixPtr inherited = GetInheritedInfix(pattern);
        // Agrees with the full search below, where a NaN priority fails both comparisons and the
        // inherited operator is ignored.
        return inherited && !std::isnan(inherited->GetPriority()) ? inherited : InfixPtr();
    }
    InfixCandidates candidates;
    for (const InfixPtr& infix : m_infixList)
        if (MatchInfixPattern(infix->GetKeywords(), pattern))
            candidates.Offer(infix);
    if (const InfixPtr inherited = GetInheritedInfix(pattern))
    {
        // Without candidates here bestPriority is still infinite, so any finite inherited priority
        // wins; on a tie the owner's choice competes as one more candidate.
        if (inherited->GetPriority() < candidates.bestPriority)
            return inherited;
        if (inherited->GetPriority() == candidates.bestPriority)
            candidates.Add(inherited);
    }
    if (candidates.list.empty())
        return InfixPtr();
    if (candidates.list.size() == 1)
        return candidates.list.front();
    if (candidates.allLeft)
        return ChooseLeft(candidates.list, pattern);
    if (candidates.allRight)
        return ChooseRight(candidates.list, pattern);
    THROW(ScriptException, "Multiple matching infix functions found");
}

InfixPtr Reflected::GetInheritedInfix(const util::StringList& pattern) const
{
    const ClassObject* owner = GetOwnerPtr();
    if (!owner)
        return InfixPtr();
    // Every expression asks its scope's owners: a kind bit, not a cast through the tree.
    if (!owner->IsKind(KIND_REFLECTED))
    {
        logging::Log(logging::LOG_WARNING,
                     "Reflected::GetInfix: Reflected had non-reflected parent");
        return InfixPtr();
    }
    return static_cast<const Reflected*>(owner)->GetInfix(pattern);
}

size_t Reflected::FewestInfixKeywordsInReach() const
{
    size_t fewest = m_fewestInfixKeywords;
    for (const ClassObject* owner = GetOwnerPtr(); owner; owner = owner->GetOwnerPtr())
    {
        // No pattern has fewer than 0 entries, so a caller that skips short patterns still reaches
        // GetInfix and its warning.
        if (!owner->IsKind(KIND_REFLECTED))
            return 0;
        fewest = std::min(fewest, static_cast<const Reflected*>(owner)->m_fewestInfixKeywords);
    }
    return fewest;
}

util::String FirstKeywordOfInfix(const InfixPtr& infix)
{
    for (const util::String& keyword : infix->GetKeywords())
        if (!keyword.empty())
            return keyword;
    THROW(BadCoderException, "Infix function had no keyword");
}

util::String LastKeywordOfInfix(const InfixPtr& infix)
{
    const util::StringList& keywords = infix->GetKeywords();
    for (size_t i = keywords.size(); i-- > 0;)
        if (!keywords[i].empty())
            return keywords[i];
    THROW(BadCoderException, "Infix function had no keyword");
}

// Row by row from the back, so a long pattern costs no recursion.
bool MatchInfixPattern(const util::StringList& keywords, const util::StringList& pattern)
{
    // For example, take {"", "+", ""} over {a, +, b, +, c}. The last slot matches from positions 0
    // to 4, "+" from 1 and 3, and the first slot from 0, 1 and 2, so position 0 matches and the
    // answer is true.
    const size_t m = keywords.size();
    const size_t n = pattern.size();
    // Most expressions are one item: the length alone rules out every operator then.
    if (n < m)
        return false;
    // next[j]: keywords i+1.. match pattern j..; row[j]: keywords i.. match pattern j..
    // Every expression asks every operator in reach, so short patterns stay on the stack.
    const size_t kOnStack = 32;
    char nextOnStack[kOnStack + 1] = {};
    char rowOnStack[kOnStack + 1] = {};
    std::vector<char> nextOnHeap, rowOnHeap;
    if (n > kOnStack)
    {
        nextOnHeap.assign(n + 1, 0);
        rowOnHeap.assign(n + 1, 0);
    }
    char* next = n > kOnStack ? nextOnHeap.data() : nextOnStack;
    char* row = n > kOnStack ? rowOnHeap.data() : rowOnStack;
    next[n] = 1;
    for (size_t i = m; i-- > 0;)
    {
        // Written on every pass, because the buffers trade places and this cell may still hold the
        // 1 set above.
        row[n] = 0;
        for (size_t j = n; j-- > 0;)
        {
            // A slot takes entry j and then either goes on to the next entry or hands over to the
            // next keyword.
            if (keywords[i].empty())
                row[j] = row[j + 1] || next[j + 1];
            else
                row[j] = keywords[i] == pattern[j] && next[j + 1];
        }
        std::swap(row, next);
    }
    return next[0] != 0;
}

} // namespace script
