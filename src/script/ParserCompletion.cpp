#include "script/ClassObject.h"
#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "util/LexCast.h"

#include <cctype>
#include <set>

namespace script
{

namespace
{

// std::string compares its bytes as unsigned char: capitals before small letters, "."
// before digits and letters.
using CandidateSet = std::set<util::String>;

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_';
}

char Lower(char c)
{
    return char(std::tolower(static_cast<unsigned char>(c)));
}

bool IsCapital(char c)
{
    return Lower(c) != c;
}

bool IsClassObjectWithMembers(const ObjectPtr& value)
{
    const ClassObject* object = dynamic_cast<const ClassObject*>(value.Get());
    return object && object->GetVariableMap().size() > 0;
}

// A function of no arguments whose body is one identifier: a member that only names
// another object.
const Identifier* AliasTarget(const Function& function)
{
    if (function.GetArgCount() != 0 || !function.GetBody())
        return nullptr;
    const ExpressionList& statements = function.GetBody()->GetStatements();
    if (statements.size() != 1)
        return nullptr;
    return dynamic_cast<const Identifier*>(statements.front().Get());
}

// Where the candidates disagree about the case of a typed letter, it keeps its own.
void AdjustCase(util::String& prefix, const CandidateSet& candidates)
{
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        size_t capitals = 0;
        for (const util::String& candidate : candidates)
            capitals += IsCapital(candidate[i]) ? 1 : 0;
        if (capitals == 0)
            prefix[i] = Lower(prefix[i]);
        else if (capitals == candidates.size())
            prefix[i] = char(std::toupper(static_cast<unsigned char>(prefix[i])));
    }
}

// Appends the stretch on which every candidate agrees, in the first candidate's letters.
void ExtendToCommonStretch(util::String& prefix, const CandidateSet& candidates)
{
    const util::String& first = *candidates.begin();
    for (size_t position = prefix.size(); position < first.size(); ++position)
    {
        const char c = first[position];
        for (const util::String& candidate : candidates)
            if (candidate.size() <= position || Lower(candidate[position]) != Lower(c))
                return;
        prefix += c;
    }
}

} // namespace

util::StringList Parser::Complete(util::String& text)
{
    return Complete(text, GetRootScope());
}

// A failure leaves the text as it was and offers nothing.
util::StringList Parser::Complete(util::String& text, const ClassObjectPtr& scope)
{
    size_t start = text.size();
    while (start > 0 && IsNameCharacter(text[start - 1]))
        --start;
    util::String word = text.substr(start);
    try
    {
        const util::StringList candidates = CompletePath(word, scope);
        text = text.substr(0, start) + word;
        return candidates;
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, WHERE);
    }
    return util::StringList();
}

// The parts before the last come back in the members' own case.
util::StringList Parser::CompletePath(util::String& word, const ClassObjectPtr& scope)
{
    util::StringList parts = util::Split(word, '.');
    const Settings settings;
    ClassObjectPtr current = scope;
    for (size_t i = 0; i + 1 < parts.size(); ++i)
    {
        current = FindMember(current, parts[i], settings);
        if (!current)
            return util::StringList();
    }
    const util::StringList candidates = ListMembers(current, parts.back());
    word = util::Join(parts, ".");
    return candidates;
}

// A Tab press must not throw: an alias whose name cannot be found, or whose owner fails to
// evaluate, offers nothing.
ClassObjectPtr Parser::FindMember(const ClassObjectPtr& scope, util::String& name,
                                  const Settings& settings)
{
    for (const VariablePtr& member : scope->GetVariables())
    {
        if (!util::EqualsNoCase(member->GetName(), name))
            continue;
        name = member->GetName();
        const ObjectPtr& value = member->GetValue();
        if (const Function* function = dynamic_cast<const Function*>(value.Get()))
        {
            if (const Identifier* alias = AliasTarget(*function))
            {
                try
                {
                    const ClassObjectPtr target = util::SharedPtrDynamicCast<ClassObject>(
                        alias->GetValue(function->GetClosure(), settings));
                    if (target)
                        return target;
                }
                catch (const std::exception& e)
                {
                    util::ReportException(e, WHERE);
                }
            }
        }
        return util::SharedPtrDynamicCast<ClassObject>(value);
    }
    return ClassObjectPtr();
}

util::StringList Parser::ListMembers(const ClassObjectPtr& scope, util::String& prefix)
{
    CandidateSet candidates;
    for (const VariablePtr& member : scope->GetVariables())
    {
        if (!util::StartsWithNoCase(member->GetName(), prefix))
            continue;
        candidates.insert(member->GetName() +
                          (IsClassObjectWithMembers(member->GetValue()) ? "." : ""));
    }
    if (candidates.empty())
        return util::StringList();
    if (candidates.size() == 1)
    {
        prefix = *candidates.begin();
        return util::StringList();
    }
    AdjustCase(prefix, candidates);
    ExtendToCommonStretch(prefix, candidates);
    return util::StringList(candidates.begin(), candidates.end());
}

} // namespace script
