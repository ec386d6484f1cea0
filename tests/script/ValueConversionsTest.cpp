/*
 * Checks the conversions between script objects and native C++ values in both directions. Script
 * text goes through the fixture's Run to become an object, which ObjectToValue turns into a native
 * type or refuses with an exception. One test covers the refusals and their messages, one the
 * accepted forms with their rounding and defaults, and one sends native values through ToObject
 * and reads them back. Expected messages are compared as exact text, so rewording one in the
 * conversions means changing the table here too.
 */
#include "script/ValueConversions.h"
#include "ScriptTestHelpers.h"

#include <functional>

namespace
{

using script::ObjectPtr;
using script::ObjectToValue;
using script::ToObject;

class ValueConversionsTest : public testsupport::ScriptFixture
{
};

TEST_F(ValueConversionsTest, WrongKindsAndShapesAreRefusedWithTheirMessages)
{
    // Each row pairs script text with one target type and the message its refusal must carry. The
    // message shows which check fired: [1.5, 2] has the right length for Vec2i and fails on its
    // first element, while [1, 2, 3] fails for Vec2 on length alone. Matrices want a flat list, so
    // the nested [[1, 0], [0, 1]] is no Mat2.
    const struct
    {
        const char* value;
        // The lambdas drop the converted value, since only the exception matters, and so rows with
        // different target types can share one signature.
        std::function<void(const ObjectPtr&)> convert;
        const char* message;
    } cases[] = {
        {"true", [](const ObjectPtr& o) { ObjectToValue<float>(o); }, "Not a real"},
        {"\"1\"", [](const ObjectPtr& o) { ObjectToValue<double>(o); }, "Not a real"},
        {"3.0", [](const ObjectPtr& o) { ObjectToValue<int>(o); }, "Not an integer"},
        {"true", [](const ObjectPtr& o) { ObjectToValue<int>(o); }, "Not an integer"},
        {"1", [](const ObjectPtr& o) { ObjectToValue<bool>(o); }, "Not a bool"},
        {"1", [](const ObjectPtr& o) { ObjectToValue<util::String>(o); }, "Not a string"},
        {"1", [](const ObjectPtr& o) { ObjectToValue<math::Vec2>(o); }, "Not a list"},
        {"null", [](const ObjectPtr& o) { ObjectToValue<math::Mat3>(o); }, "Not a list"},
        {"[1, 2, 3]", [](const ObjectPtr& o) { ObjectToValue<math::Vec2>(o); },
         "Expected vector of length 2, got list of length 3"},
        {"[1, 2]", [](const ObjectPtr& o) { ObjectToValue<math::Vec3>(o); },
         "Expected vector of length 3, got list of length 2"},
        {"[1, 2, 3, 4, 5]", [](const ObjectPtr& o) { ObjectToValue<math::Vec4>(o); },
         "Expected vector of length 4, got list of length 5"},
        {"[1.5, 2]", [](const ObjectPtr& o) { ObjectToValue<math::Vec2i>(o); }, "Not an integer"},
        {"[[1, 0], [0, 1]]", [](const ObjectPtr& o) { ObjectToValue<math::Mat2>(o); },
         "Not a Mat2"},
        {"[1, 2, 3, 4]", [](const ObjectPtr& o) { ObjectToValue<math::Mat3>(o); }, "Not a Mat3"},
        {"[1, 2, 3, 4]", [](const ObjectPtr& o) { ObjectToValue<math::Mat4>(o); }, "Not a Mat4"},
        {"[1, 0, 0, 0, true, 0, 0, 0, 1]", [](const ObjectPtr& o) { ObjectToValue<math::Mat3>(o); },
         "Not a real"},
        {"[[0, 0], [1, 1], [2, 2]]",
         [](const ObjectPtr& o) { ObjectToValue<math::BoundingBox2>(o); }, "Not a bounding box"},
        {"[[1, 2], [1, 2, 3]]",
         [](const ObjectPtr& o) { ObjectToValue<util::VectorPOD<math::Vec2>>(o); },
         "Expected vector of length 2, got list of length 3"},
        {"[\"a\", 1]", [](const ObjectPtr& o) { ObjectToValue<util::StringList>(o); },
         "Not a string"},
        {"5", [](const ObjectPtr& o) { ObjectToValue<script::ObjectList>(o); }, "Not a list"},
    };
    for (const auto& c : cases)
    {
        // Evaluated before the capture starts and outside the try block, so that neither an
        // exception nor a log entry from running the script can pass for the conversion's own.
        const ObjectPtr value = Run(c.value);
        testsupport::LogCapture capture;
        try
        {
            c.convert(value);
            // Reached only when the conversion returned normally. The log check below still runs
            // afterwards.
            ADD_FAILURE() << c.value << " was accepted";
        }
        catch (const script::ScriptException& e)
        {
            // One side is a util::String, so the texts are compared and not the pointers.
            EXPECT_EQ(c.message, util::String(e.what())) << c.value;
        }
        // The refusal must also be logged. Only the start of the entry is matched, so text may
        // follow the message.
        EXPECT_TRUE(testsupport::HasLogStartingWith(capture,
                                                    "Exception thrown: " + util::String(c.message)))
            << c.value;
    }
    // An empty handle is refused by exception as well, not dereferenced.
    EXPECT_THROW(ObjectToValue<float>(ObjectPtr()), script::ScriptException);
    // A list asked for as a function raises a different exception type from the refusals in the
    // table, so a handler for one may not catch the other.
    EXPECT_THROW(ObjectToValue<script::FunctionPtr>(Run("[1]")), BadCoderException);
}

TEST_F(ValueConversionsTest, AcceptedFormsGiveTheNativeValues)
{
    EXPECT_EQ(3.0f, ObjectToValue<float>(Run("3")));
    // Negative integers wrap modulo 2^32: 4294967296 - 1 = 4294967295.
    EXPECT_EQ(4294967295u, ObjectToValue<unsigned int>(Run("-1")));
    // 16777217 is 2^24 + 1, the first positive integer a float cannot hold, and it rounds to
    // 16777216.
    EXPECT_EQ(16777216.0f, ObjectToValue<float>(Run("16777217")));
    // A double could hold 16777217, yet the result is rounded to float precision here too. Only
    // the long double conversion below keeps the integer exact.
    EXPECT_EQ(16777216.0, ObjectToValue<double>(Run("16777217")));
    EXPECT_EQ(16777217.0L, ObjectToValue<long double>(Run("16777217")));
    // A Vec4 also takes three numbers, and the fourth component then becomes 1.
    EXPECT_EQ(math::Vec4(0.5f, 0.5f, 0.5f, 1.0f),
              ObjectToValue<math::Vec4>(Run("[0.5, 0.5, 0.5]")));
    EXPECT_EQ(math::Vec2(1, 2), ObjectToValue<math::Vec2>(Run("[1, 2]")));
    EXPECT_EQ(math::Vec2i(1, 2), ObjectToValue<math::Vec2i>(Run("[1, 2]")));
    EXPECT_EQ(math::Mat2(1, 2, 3, 4), ObjectToValue<math::Mat2>(Run("[1, 2, 3, 4]")));
    // The second pair is a size, not a corner, and may be negative. In x, 10 and 10 - 4 = 6 are
    // put in order as 6 to 10; in y, 10 + 2 gives 10 to 12.
    const math::BoundingBox2 box = ObjectToValue<math::BoundingBox2>(Run("[[10, 10], [-4, 2]]"));
    EXPECT_EQ(math::Vec2(6, 10), box.min);
    EXPECT_EQ(math::Vec2(10, 12), box.max);
    EXPECT_TRUE(ObjectToValue<util::VectorPOD<math::Vec2>>(Run("[]")).empty());
    EXPECT_TRUE(ObjectToValue<util::StringList>(Run("[]")).empty());
    EXPECT_TRUE(ObjectToValue<std::vector<unsigned int>>(Run("[]")).empty());
    const ObjectPtr function = Run("(x)=>{x}");
    // Compares handles: the conversion gives back the same function object, not a copy.
    EXPECT_EQ(function, ObjectToValue<script::FunctionPtr>(function));

    // The first form keeps the components before a failing one.
    math::Vec3 partly(7, 7, 7);
    EXPECT_THROW(script::ObjectToVec(partly, Run("[1, 2, true]")), script::ScriptException);
    // A caller that catches the exception must not count on the target still holding its old
    // contents.
    EXPECT_EQ(math::Vec3(1, 2, 7), partly);
}

TEST_F(ValueConversionsTest, NativeValuesReadBackUnchanged)
{
    EXPECT_EQ(true, ObjectToValue<bool>(ToObject(true)));
    EXPECT_EQ(-5, ObjectToValue<int>(ToObject(-5)));
    EXPECT_EQ(4294967295u, ObjectToValue<unsigned int>(ToObject(4294967295u)));
    // The unsigned value is held as the signed integer with the same bits, so scripts see -1.
    // Reading it back as unsigned wraps it to 4294967295 again.
    EXPECT_EQ("-1", ToObject(4294967295u)->ToString());
    EXPECT_EQ(0.1f, ObjectToValue<float>(ToObject(0.1)));
    EXPECT_EQ(1.25f, ObjectToValue<float>(ToObject(1.25f)));
    EXPECT_EQ("text", ObjectToValue<util::String>(ToObject(util::String("text"))));
    // The code form marks whole reals with ".0", whereas ToString in the nested case below prints
    // them bare.
    EXPECT_EQ("[1.0, 2.0]", ToObject(math::Vec2(1, 2))->ToExpression()->ToCode());
    EXPECT_EQ(math::Vec3(1, 2, 3), ObjectToValue<math::Vec3>(ToObject(math::Vec3(1, 2, 3))));
    util::VectorPOD<math::Vec2> points;
    points.push_back(math::Vec2(1, 2));
    points.push_back(math::Vec2(3, 4));
    const util::VectorPOD<math::Vec2> pointsBack =
        ObjectToValue<util::VectorPOD<math::Vec2>>(ToObject(points));
    // Stops the test here on a wrong size, because the next check indexes element 1.
    ASSERT_EQ(2u, pointsBack.size());
    EXPECT_EQ(math::Vec2(3, 4), pointsBack[1]);
    // The empty inner list must survive as [] and not be dropped.
    const std::vector<util::VectorPOD<math::Vec2>> nested = {points, util::VectorPOD<math::Vec2>()};
    EXPECT_EQ("[[[1, 2], [3, 4]], []]", ToObject(nested)->ToString());
    const std::vector<util::StringList> texts = {{"a", "b"}, {}, {"c"}};
    EXPECT_EQ(texts, ObjectToValue<std::vector<util::StringList>>(ToObject(texts)));
    const std::vector<unsigned int> numbers = {0u, 7u, 4294967295u};
    EXPECT_EQ(numbers, ObjectToValue<std::vector<unsigned int>>(ToObject(numbers)));
    // Handles compare by identity, so two conversions of an equal number must give two separate
    // objects.
    EXPECT_NE(ToObject(1), ToObject(1));
}

} // namespace
