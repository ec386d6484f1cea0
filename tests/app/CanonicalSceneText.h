/*
 * Turns the text of a written scene into a form that compares equal between runs, although IDs and
 * the order of groups differ from process to process. CanonicalText copies the header, has
 * ParseStatements cut the text into statements and prints them again in one layout. A single
 * IDRenumbering serves all statements of a text. The order of steps matters: IDs are replaced in
 * the written order, then entries are sorted, then group members, and the groups last, since each
 * sort compares what the steps before have settled.
 */
#pragma once

#include "SceneWriterFixture.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <vector>

namespace apptest
{

namespace canonical
{

inline const char* const kEntityKeys[] = {"entityID", "entityIDs"};
inline const char* const kGeomKeys[] = {"geomID", "geom", "geom0", "geom1"};

inline bool IsOneOf(const util::String& key, const char* const* begin, const char* const* end)
{
    return std::find_if(begin, end, [&](const char* name) { return key == name; }) != end;
}

// IDs are handed out per process, so each kind of ID is numbered again in the order of its
// first appearance: entities and chains from 0, bodies from 1 and geometries from 1, the
// world's 0 and "none" (-1) kept.
class IDRenumbering
{
public:
    // The key picks the kind of ID; values of other keys come back unchanged, so numbers that are
    // not IDs keep their digits. The result depends on earlier calls, so one object has to see the
    // values in text order.
    util::String Apply(const util::String& key, const util::String& value)
    {
        if (IsOneOf(key, std::begin(kEntityKeys), std::end(kEntityKeys)))
            return MapNumbers(value, m_entities, 0);
        if (IsOneOf(key, std::begin(kGeomKeys), std::end(kGeomKeys)))
            return MapNumbers(value, m_geoms, 1);
        if (key == "body")
            return MapNumbers(value, m_bodies, 1);
        if (key == "chain")
            return MapNumbers(value, m_chains, 0);
        return value;
    }

private:
    // Every integer of the text (a number or a list of them) mapped.
    static util::String MapNumbers(const util::String& value, std::map<long, long>& ids, long first)
    {
        // Text between the numbers is copied as it stands: with entities 17 and 42 not seen
        // before, "[17, 42, 17]" becomes "[0, 1, 0]".
        util::String result;
        for (size_t i = 0; i < value.size();)
        {
            const bool negative = value[i] == '-';
            const size_t digits = negative ? i + 1 : i;
            if (digits < value.size() && std::isdigit(static_cast<unsigned char>(value[digits])))
            {
                size_t end = digits;
                while (end < value.size() && std::isdigit(static_cast<unsigned char>(value[end])))
                    ++end;
                const long id = std::stol(value.substr(i, end - i));
                result += std::to_string(Map(id, ids, first));
                i = end;
            }
            else
                result += value[i++];
        }
        return result;
    }
    static long Map(long id, std::map<long, long>& ids, long first)
    {
        // Starting at 1 also marks the kinds in which 0 and negative values have a meaning of
        // their own, so these pass through and use up no number.
        if (first == 1 && id <= 0)
            return id;
        const auto found = ids.find(id);
        if (found != ids.end())
            return found->second;
        // The size is read before the insertion, so the numbers run on without gaps: with first 1,
        // the IDs 90, 12, 90 give 1, 2, 1.
        const long mapped = first + long(ids.size());
        ids[id] = mapped;
        return mapped;
    }

    std::map<long, long> m_entities;
    std::map<long, long> m_geoms;
    std::map<long, long> m_bodies;
    std::map<long, long> m_chains;
};

// A statement of the text: its head and, for a call, its entries ("key = value", each
// with the lines it spans).
struct Statement
{
    util::String text;
    util::String head;
    bool call = false;
    util::StringList entries;
};

// A call's block entries start at four blanks; deeper lines belong to the entry before.
inline util::StringList SplitEntries(const util::String& statement)
{
    util::StringList entries;
    const size_t open = statement.find("{\n");
    const size_t close = statement.rfind("\n}");
    if (open == util::String::npos || close == util::String::npos || close < open)
    {
        // A block on one line: its single entry, or none.
        const size_t brace = statement.find('{');
        // Leaves out the opening brace and the last character, which has to be the closing one: in
        // "f {a = 1}", 9 long with the brace at 2, the five characters from 3 on remain.
        const util::String inner = statement.substr(brace + 1, statement.size() - brace - 2);
        if (!inner.empty())
            entries.push_back(inner);
        return entries;
    }
    std::istringstream lines(statement.substr(open + 2, close - open - 2));
    for (util::String line; std::getline(lines, line);)
    {
        // Exactly four blanks start an entry and are cut off; a fifth makes the line part of the
        // entry above, where it keeps its whole indent.
        if (line.compare(0, 4, "    ") == 0 && line.size() > 4 && line[4] != ' ')
            entries.push_back(line.substr(4));
        else if (!entries.empty())
            entries.back() += "\n" + line;
        else
            entries.push_back(line);
    }
    // The separators go before the entries are sorted, or they would travel with them;
    // CanonicalText puts them back by position.
    for (util::String& entry : entries)
        if (!entry.empty() && entry.back() == ';')
            entry.pop_back();
    return entries;
}

// "[3, 1, 2]" as "[1, 2, 3]".
inline util::String SortedList(const util::String& list)
{
    // Sorted as numbers, so 9 comes before 10, which text order would reverse. The first and last
    // characters are taken to be the brackets, and "[]" stays "[]".
    std::vector<long> numbers;
    std::istringstream items(list.substr(1, list.size() - 2));
    for (util::String item; std::getline(items, item, ',');)
        numbers.push_back(std::stol(item));
    std::sort(numbers.begin(), numbers.end());
    util::String sorted = "[";
    for (size_t i = 0; i < numbers.size(); ++i)
        sorted += (i ? ", " : "") + std::to_string(numbers[i]);
    return sorted + "]";
}

inline std::vector<Statement> ParseStatements(const util::String& text)
{
    std::vector<Statement> statements;
    IDRenumbering ids;
    // The range is evaluated with the parameter text; the loop variable of the same name hides it
    // in the body.
    for (const util::String& text : SceneWriterTest::Statements(text))
    {
        Statement statement;
        statement.text = text;
        statement.head = text.substr(0, text.find(' '));
        statement.call = statement.head.compare(0, 6, "Scene.") == 0 &&
                         text.compare(statement.head.size(), 2, " {") == 0;
        if (statement.call)
        {
            for (util::String entry : SplitEntries(text))
            {
                const size_t equals = entry.find(" = ");
                if (equals != util::String::npos)
                    entry = entry.substr(0, equals + 3) +
                            ids.Apply(entry.substr(0, equals), entry.substr(equals + 3));
                statement.entries.push_back(entry);
            }
            std::sort(statement.entries.begin(), statement.entries.end());
        }
        statements.push_back(statement);
    }
    // Groups come in the order of a set hashed by address, their members too.
    const auto isGroup = [](const Statement& statement)
    { return statement.head == "Scene.addGroup"; };
    // Has to come before the groups are compared, as the comparison includes these lists. The 12
    // is the length of "entityIDs = ".
    for (Statement& statement : statements)
        if (isGroup(statement))
            for (util::String& entry : statement.entries)
                if (entry.compare(0, 12, "entityIDs = ") == 0)
                    entry = "entityIDs = " + SortedList(entry.substr(12));
    const auto groups = std::find_if(statements.begin(), statements.end(), isGroup);
    // Sorts the first unbroken run of groups and leaves the statements around it in place; without
    // groups the range is empty.
    std::sort(groups, std::find_if_not(groups, statements.end(), isGroup),
              [](const Statement& a, const Statement& b) { return a.entries < b.entries; });
    return statements;
}

// The text as the golden files hold it: IDs numbered afresh, call entries in name order.
inline util::String CanonicalText(const util::String& text)
{
    // Keeps the header with the blank line that ends it, which the text has to contain.
    util::String result = text.substr(0, text.find("\n\n") + 2);
    const std::vector<Statement> statements = ParseStatements(text);
    for (size_t i = 0; i < statements.size(); ++i)
    {
        const Statement& statement = statements[i];
        if (i)
            result += ";\n";
        if (!statement.call)
        {
            result += statement.text;
            continue;
        }
        result += statement.head + " {";
        // A single entry without a line break stays on one line; a call without entries takes the
        // block form and prints as two lines.
        if (statement.entries.size() == 1 && statement.entries[0].find('\n') == util::String::npos)
        {
            result += statement.entries[0] + "}";
            continue;
        }
        result += "\n";
        for (size_t e = 0; e < statement.entries.size(); ++e)
        {
            util::String entry = statement.entries[e];
            // Adds four blanks after each line break, on top of the indent the line came with. The
            // search resumes behind the break just handled, so it ends.
            for (size_t at = entry.find('\n'); at != util::String::npos;
                 at = entry.find('\n', at + 1))
                entry.insert(at + 1, "    ");
            result += "    " + entry + (e + 1 < statement.entries.size() ? ";\n" : "\n");
        }
        result += "}";
    }
    return result;
}

} // namespace canonical

using canonical::CanonicalText;

} // namespace apptest
