/*
 * Checks a registry of live objects that a class joins by deriving from util::ClassTracker of
 * itself. Visit walks the static list s_instances, casts each entry back to the full object and
 * looks it up among the owners held by the test. Both tests share the one list and count for
 * Tracked, and the first expects a count of 0 at its start, so a test has to end with no Tracked
 * left alive.
 */
#include "util/ClassTracker.h"

#include "util/Pointee.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace
{

// The tracker part is the second base, so its address differs from the object's.
class Tracked : public util::Pointee, public util::ClassTracker<Tracked>
{
public:
    explicit Tracked(int id) : m_id(id) {}
    int m_id;
};

// Every live object with how often the walk reached it; checks each entry leads to its object.
std::map<int, int> Visit(const std::vector<std::unique_ptr<Tracked>>& live)
{
    std::map<int, int> seen;
    for (util::ClassTracker<Tracked>* entry : util::ClassTracker<Tracked>::s_instances)
    {
        // The cast takes off the offset of the second base, so the result can be compared with the
        // pointers the test owns.
        Tracked* object = static_cast<Tracked*>(entry);
        ++seen[object->m_id];
        bool found = false;
        for (const std::unique_ptr<Tracked>& t : live)
            found = found || t.get() == object;
        EXPECT_TRUE(found) << "entry " << entry << " leads to no live object";
        EXPECT_NE(static_cast<void*>(object), static_cast<void*>(entry));
    }
    return seen;
}

TEST(ClassTrackerTest, CountsAndVisitsLiveObjects)
{
    EXPECT_EQ(0, util::ClassTracker<Tracked>::GetCount());
    std::vector<std::unique_ptr<Tracked>> live;
    for (int id = 1; id <= 20; ++id)
    {
        live.emplace_back(new Tracked(id));
        ASSERT_EQ(id, util::ClassTracker<Tracked>::GetCount());
    }
    std::map<int, int> seen = Visit(live);
    ASSERT_EQ(20u, seen.size());
    for (const auto& [id, times] : seen)
        EXPECT_EQ(1, times) << "object " << id;

    // Removing every other object, then all, then starting over.
    for (size_t i = 0; i < live.size(); i += 2)
        live[i].reset();
    // Indices 0, 2, ... 18 held the odd ids 1 to 19, so the ten even ids remain: 1 is gone and 2
    // is still visited.
    live.erase(std::remove(live.begin(), live.end(), nullptr), live.end());
    EXPECT_EQ(10, util::ClassTracker<Tracked>::GetCount());
    seen = Visit(live);
    EXPECT_EQ(10u, seen.size());
    EXPECT_EQ(0u, seen.count(1));
    EXPECT_EQ(1u, seen.count(2));

    live.clear();
    EXPECT_EQ(0, util::ClassTracker<Tracked>::GetCount());
    live.emplace_back(new Tracked(99));
    seen = Visit(live);
    EXPECT_EQ((std::map<int, int>{{99, 1}}), seen);
    live.clear();
}

TEST(ClassTrackerTest, CopiesAreTrackedAndDeletionThroughTheTrackerWorks)
{
    {
        Tracked original(1);
        // The implicit copy constructor has to enter the copy as an object of its own, or the
        // count would stay at 1 and go wrong when both die.
        Tracked copy(original);
        EXPECT_EQ(2, util::ClassTracker<Tracked>::GetCount());
    }
    EXPECT_EQ(0, util::ClassTracker<Tracked>::GetCount());

    // Taken as a baseline, since other Pointee objects may be alive in the process.
    const int32_t liveObjects = util::Pointee::GetCurrentCount();
    util::ClassTracker<Tracked>* tracker = new Tracked(5);
    EXPECT_EQ(1, util::ClassTracker<Tracked>::GetCount());
    // The pointer does not point to the start of the object, so the delete has to go through a
    // virtual destructor; the Pointee count shows that the other base was destroyed too.
    delete tracker;
    EXPECT_EQ(0, util::ClassTracker<Tracked>::GetCount());
    EXPECT_EQ(liveObjects, util::Pointee::GetCurrentCount());
}

} // namespace
