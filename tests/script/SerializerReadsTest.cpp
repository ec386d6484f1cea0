/*
 * Stores the values of small script programs in a ReflectedSerializer and reads them back by type.
 * Most of the work is in one table, whose rows give a program, the name to store its value under,
 * a read and the expected text. A read that throws BadDataException yields its message instead, so
 * successes and failures are compared the same way. The small text functions turn points and
 * nested lists into short strings for that comparison.
 */
#include "ScriptTestHelpers.h"
#include "script/ReflectedSerializer.h"

#include <functional>

namespace
{

using script::ObjectPtr;
using script::ReflectedSerializer;

// Puts a space between items and brackets around them, so an empty list shows as "[]" and nested
// lists keep their structure.
template <class T>
util::String Items(const T& items,
                   const std::function<util::String(const typename T::value_type&)>& text)
{
    util::StringList parts;
    for (const auto& item : items)
        parts.push_back(text(item));
    return "[" + util::Join(parts, " ") + "]";
}

// No space after the comma, since Items uses the space to separate one point from the next: "[0,1
// 2,3]".
util::String PointText(const math::Vec2& p)
{
    return util::ToString(p.x) + "," + util::ToString(p.y);
}

util::String PointsText(const util::VectorPOD<math::Vec2>& points)
{
    return Items<util::VectorPOD<math::Vec2>>(points, PointText);
}

class SerializerReadsTest : public testsupport::ScriptFixture
{
protected:
    void Store(const util::String& name, const util::String& program)
    {
        // Stores the value the program evaluates to, not its text.
        m_serializer->SetObject(name, Run(program));
    }

    // Used through Store; the table test makes its own serializers.
    script::ReflectedSerializerPtr m_serializer{new ReflectedSerializer()};
};

// Every typed read, with what it gives or the message it throws.
TEST_F(SerializerReadsTest, TypedReadsConvertOrThrowTheConversionsMessage)
{
    using Read = std::function<util::String(const ReflectedSerializer&)>;
    // The rows also fix which conversions exist: an int is accepted as a float, but 3.0 is no
    // integer and 1 is no bool. Names are matched without regard to case, for the stored name as
    // well as the one asked for.
    const struct
    {
        const char* program;
        const char* stored;
        Read read;
        const char* expected;
    } cases[] = {
        {"4", "group",
         [](const ReflectedSerializer& s) { return util::ToString(s.Get<int>("GROUP")); }, "4"},
        {"4", "Group",
         [](const ReflectedSerializer& s) { return util::ToString(s.Get<int>("gRoUp")); }, "4"},
        {"3", "radius",
         [](const ReflectedSerializer& s) { return s.Get<float>("radius") == 3.0f ? "3.0" : "?"; },
         "3.0"},
        {"3.0", "group",
         [](const ReflectedSerializer& s) { return util::ToString(s.Get<int>("group")); },
         "Not an integer"},
        {"-1", "id",
         [](const ReflectedSerializer& s) { return util::ToString(s.Get<unsigned int>("id")); },
         "4294967295"},
        {"true", "rest",
         [](const ReflectedSerializer& s) { return util::ToString(s.Get<bool>("rest")); }, "1"},
        {"1", "rest",
         [](const ReflectedSerializer& s) { return util::ToString(s.Get<bool>("rest")); },
         "Not a bool"},
        {"\"box\"", "name",
         [](const ReflectedSerializer& s) { return s.Get<util::String>("name"); }, "box"},
        {"null", "name", [](const ReflectedSerializer& s) { return s.Get<util::String>("name"); },
         "Not a string"},
        {"[1, 2.5]", "pos",
         [](const ReflectedSerializer& s) { return PointText(s.Get<math::Vec2>("pos")); }, "1,2.5"},
        {"[1, 2, 3]", "pos",
         [](const ReflectedSerializer& s) { return PointText(s.Get<math::Vec2>("pos")); },
         "Expected vector of length 2, got list of length 3"},
        {"1", "pos",
         [](const ReflectedSerializer& s) { return PointText(s.Get<math::Vec2>("pos")); },
         "Not a list"},
        {"[1, 2, 3, 4]", "polyTrans",
         [](const ReflectedSerializer& s)
         {
             // The flat list fills the matrix row by row: of [1, 2, 3, 4], the 2 lands at (0, 1)
             // and the 3 at (1, 0), which gives "1234". A column order would give "1324".
             const math::Mat2 m = s.Get<math::Mat2>("polyTrans");
             return util::ToString(m(0, 0)) + util::ToString(m(0, 1)) + util::ToString(m(1, 0)) +
                    util::ToString(m(1, 1));
         },
         "1234"},
        {"[1, 2, 3]", "polyTrans",
         [](const ReflectedSerializer& s)
         {
             // This read has to throw. The "?" after it is reached only if it does not, and then
             // fails the comparison.
             s.Get<math::Mat2>("polyTrans");
             return "?";
         },
         "Not a Mat2"},
        {"[[0, 1], [2, 3]]", "vecs",
         [](const ReflectedSerializer& s)
         { return PointsText(s.Get<util::VectorPOD<math::Vec2>>("vecs")); },
         "[0,1 2,3]"},
        {"[[[0, 1]], [], [[2, 3], [4, 5]]]", "surfaces",
         [](const ReflectedSerializer& s)
         {
             // The empty list in the middle must keep its place as "[]", or the later surfaces
             // would move to other indexes.
             return Items<std::vector<util::VectorPOD<math::Vec2>>>(
                 s.Get<std::vector<util::VectorPOD<math::Vec2>>>("surfaces"), PointsText);
         },
         "[[0,1] [] [2,3 4,5]]"},
        {"[[\"a\", \"b\"], [\"c\"]]", "sources",
         [](const ReflectedSerializer& s)
         {
             return Items<std::vector<util::StringList>>(
                 s.Get<std::vector<util::StringList>>("sources"),
                 [](const util::StringList& list) { return util::Join(list, "+"); });
         },
         "[a+b c]"},
        {"[3, -1]", "entityIDs",
         [](const ReflectedSerializer& s)
         {
             // Negative ids wrap as they do for a single unsigned value: -1 becomes 4294967295.
             return Items<std::vector<unsigned int>>(s.Get<std::vector<unsigned int>>("entityIDs"),
                                                     [](unsigned int id)
                                                     { return util::ToString(id); });
         },
         "[3 4294967295]"},
        {"[3, \"x\"]", "entityIDs",
         [](const ReflectedSerializer& s)
         {
             // One element of the wrong type fails the whole read with that element's message; the
             // valid 3 before it is not returned.
             s.Get<std::vector<unsigned int>>("entityIDs");
             return "?";
         },
         "Not an integer"},
        {"4", "size",
         [](const ReflectedSerializer& s) { return util::ToString(s.Get<float>("radius")); },
         "Failed to find attribute \"radius\""},
    };
    for (const auto& c : cases)
    {
        // A new serializer for each row, so a name stored earlier can't satisfy a later read. The
        // last row asks for "radius", which a previous row stored, and must not find it.
        const script::ReflectedSerializerPtr serializer(new ReflectedSerializer());
        serializer->SetObject(c.stored, Run(c.program));
        util::String result;
        try
        {
            // Only BadDataException is turned into text; another exception type leaves the loop
            // and fails the test.
            result = c.read(*serializer);
        }
        catch (const BadDataException& e)
        {
            result = e.what();
        }
        EXPECT_EQ(c.expected, result) << c.program << " stored as " << c.stored;
    }
}

TEST_F(SerializerReadsTest, GetObjectGivesTheStoredObjectItself)
{
    Store("contents", "{x = 1}");
    // Taken straight from the stored values, so that the comparison below is with the object held
    // there and not with an equal copy.
    const ObjectPtr stored = m_serializer->GetValues().find("contents")->second;
    EXPECT_EQ(stored, m_serializer->GetObject("CONTENTS"));
    try
    {
        m_serializer->GetObject("Contents2");
        ADD_FAILURE() << "a missing name was found";
    }
    catch (const BadDataException& e)
    {
        // The message repeats the name as the caller spelled it, capitals included.
        EXPECT_STREQ("Failed to find attribute \"Contents2\"", e.what());
    }
}

} // namespace
