/*
 * Checks a set that keeps insertion order and puts off changes requested while it is locked until
 * the last unlock. Reference-counted items with one-letter names stand in for elements, so a set's
 * contents and order can be compared as a short string. A pool hands out one item per letter and
 * also owns it, so a case that wants the set to hold the last reference must first drop the pool's
 * entry. Death probes on the items show when an element is released and what the set looks like
 * then. The last cases use weak pointers and a value whose comparison throws.
 */
#include "util/ReentrantOrderedSet.h"
#include "support/LogCapture.h"
#include "util/Pointee.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// A named object that can run a probe as it dies.
class Item : public util::Pointee
{
public:
    explicit Item(std::string name) : m_name(std::move(name)) {}
    ~Item() override
    {
        // The probe runs in the destructor body, while the name still exists. An item without a
        // probe is skipped, because calling an empty std::function would throw out of the
        // destructor.
        if (m_onDeath)
            m_onDeath();
    }
    const std::string& Name() const { return m_name; }
    void OnDeath(std::function<void()> probe) { m_onDeath = std::move(probe); }

private:
    std::string m_name;
    std::function<void()> m_onDeath;
};

using ItemPtr = util::SharedPtr<Item>;
using ItemSet = util::ReentrantOrderedSet<ItemPtr>;

// Joins the names in the set's order, so "ab" means a comes before b. Each element is
// dereferenced, so the set must hold no null pointer.
std::string Names(const ItemSet& set)
{
    std::string names;
    for (const ItemPtr& item : set)
        names += item->Name();
    return names;
}

// One item per letter, shared by every set of a case.
struct Pool
{
    // The map makes a null entry for a new letter, which is then filled. Later calls return the
    // same object, so erasing by letter finds the pointer that was inserted.
    ItemPtr Get(char name)
    {
        ItemPtr& item = m_items[name];
        if (!item.Get())
            item = ItemPtr(new Item(std::string(1, name)));
        return item;
    }
    void Fill(ItemSet& set, const std::string& names)
    {
        for (char name : names)
            set.insert(Get(name));
    }
    // Each operation is a letter pair: "+x" insert x, "-x" erase x, "c." clear.
    void Run(ItemSet& set, const std::string& operations)
    {
        // Steps by whole pairs: "+xc.+b" runs as insert x, clear, insert b. An empty string does
        // nothing.
        for (size_t i = 0; i + 1 < operations.size(); i += 2)
        {
            const char name = operations[i + 1];
            switch (operations[i])
            {
            case '+':
                set.insert(Get(name));
                break;
            case '-':
                set.erase(Get(name));
                break;
            // Any other letter clears, and the second character of the pair is ignored.
            default:
                set.clear();
                break;
            }
        }
    }

    // These are owning references: an item can't die before its entry here is erased, even if no
    // set holds it.
    std::map<char, ItemPtr> m_items;
};

struct SequenceCase
{
    const char* name;
    const char* initial;
    const char* operations;
    const char* expected;
};

// Requested while locked, the changes end exactly as they would on an unlocked set.
TEST(ReentrantOrderedSet, QueuedChangesEndAsImmediateOnes)
{
    const SequenceCase cases[] = {
        {"insert then erase", "ab", "+x-x", "ab"},
        {"erase then insert", "xab", "-x+x", "abx"},
        {"clear then insert", "ab", "c.+y", "y"},
        {"insert twice", "a", "+x+x", "ax"},
        {"insert present moves it last", "abc", "+a", "bca"},
        {"erase absent", "ab", "-z", "ab"},
        {"erase middle keeps order", "abc", "-b", "ac"},
        {"insert after clear keeps request order", "ab", "+xc.+b+a", "ba"},
        {"clear empty", "", "c.", ""},
    };
    for (const SequenceCase& c : cases)
    {
        // Both sets draw on one pool, so they handle the same pointers. For "+xc.+b+a" on "ab" the
        // steps give abx, empty, b and then ba.
        Pool pool;
        ItemSet immediate;
        pool.Fill(immediate, c.initial);
        pool.Run(immediate, c.operations);
        EXPECT_EQ(Names(immediate), c.expected) << c.name << " (unlocked)";

        ItemSet queued;
        pool.Fill(queued, c.initial);
        queued.Lock();
        pool.Run(queued, c.operations);
        EXPECT_EQ(Names(queued), c.initial) << c.name << " (while locked)";
        queued.Unlock();
        EXPECT_FALSE(queued.IsLocked()) << c.name;
        EXPECT_EQ(Names(queued), c.expected) << c.name << " (after unlock)";
    }
}

TEST(ReentrantOrderedSet, OnlyTheLastUnlockApplies)
{
    Pool pool;
    ItemSet set;
    pool.Fill(set, "a");
    set.Lock();
    set.Lock();
    set.insert(pool.Get('b'));
    // The lock nests: this unlock leaves one level held, so b stays queued.
    set.Unlock();
    EXPECT_TRUE(set.IsLocked());
    EXPECT_EQ(Names(set), "a");
    set.Unlock();
    EXPECT_FALSE(set.IsLocked());
    EXPECT_EQ(Names(set), "ab");
}

TEST(ReentrantOrderedSet, UnlockWithoutLockIsACodeError)
{
    testsupport::LogCapture capture;
    ItemSet set;
    EXPECT_THROW(set.Unlock(), BadCoderException);
    EXPECT_FALSE(set.IsLocked());
}

TEST(ReentrantOrderedSet, WalkSeesOnlyTheElementsPresentAtItsStart)
{
    Pool pool;
    ItemSet set;
    pool.Fill(set, "abc");
    std::string visited;
    {
        ItemSet::ScopedLock lock(set);
        for (const ItemPtr& item : set)
        {
            visited += item->Name();
            if (item->Name() == "a")
            {
                // The three requests wait until the guard goes. Applied to abc in order they give
                // ab, abx and bxa, since inserting the present a moves it to the end.
                set.erase(pool.Get('c'));
                set.insert(pool.Get('x'));
                set.insert(pool.Get('a'));
            }
        }
    }
    EXPECT_EQ(visited, "abc");
    EXPECT_EQ(Names(set), "bxa");
}

TEST(ReentrantOrderedSet, ErasedElementOutlivesTheWholeQueue)
{
    Pool pool;
    ItemSet set;
    pool.Fill(set, "x");
    std::string seenAtDeath = "(alive)";
    Item* x = pool.Get('x').Get();
    x->OnDeath([&] { seenAtDeath = Names(set); });
    // With the pool's reference gone, the set's is the only one left, so the raw pointer x is
    // valid only while the set or its queue keeps the item.
    pool.m_items.erase('x');

    set.Lock();
    set.erase(ItemPtr(x));
    set.insert(pool.Get('y'));
    set.insert(pool.Get('z'));
    EXPECT_EQ(seenAtDeath, "(alive)");
    set.Unlock();
    // Had x been released as its erase was applied, the probe would have seen an empty set instead
    // of yz.
    EXPECT_EQ(seenAtDeath, "yz");
}

// An element whose release changes the set: the sequence is whole when that code runs.
TEST(ReentrantOrderedSet, ReleasedElementMayChangeTheSet)
{
    Pool pool;
    ItemSet set;
    pool.Fill(set, "xab");
    ItemPtr y = pool.Get('y');
    Item* x = pool.Get('x').Get();
    x->OnDeath([&] { set.insert(y); });
    pool.m_items.erase('x');

    // The temporary argument is an owner too, so x dies at the latest when this statement ends.
    // Its probe then appends y to ab.
    set.erase(ItemPtr(x));
    EXPECT_EQ(Names(set), "aby");

    Item* a = pool.Get('a').Get();
    a->OnDeath([&] { set.erase(y); });
    pool.m_items.erase('a');
    // Releasing a runs a probe that erases y in the middle of the clear, and the set must still
    // end empty.
    set.clear();
    EXPECT_EQ(Names(set), "");
}

TEST(ReentrantOrderedSet, CopyTakesThePresentElementsOnly)
{
    Pool pool;
    ItemSet source;
    pool.Fill(source, "ab");

    {
        testsupport::LogCapture capture;
        ItemSet target;
        pool.Fill(target, "z");
        target = source;
        EXPECT_EQ(Names(target), "ab");
        const ItemSet& alias = target;
        target = alias;
        EXPECT_EQ(Names(target), "ab");
        // Into a locked target the copy waits for the target's own unlock.
        ItemSet lockedTarget;
        pool.Fill(lockedTarget, "z");
        lockedTarget.Lock();
        lockedTarget = source;
        EXPECT_EQ(Names(lockedTarget), "z");
        lockedTarget.Unlock();
        EXPECT_EQ(Names(lockedTarget), "ab");
        EXPECT_TRUE(capture.Entries().empty());
    }

    // From here c is only queued, so copies must show ab and log a warning.
    source.Lock();
    source.insert(pool.Get('c'));
    {
        testsupport::LogCapture capture;
        ItemSet assigned;
        pool.Fill(assigned, "z");
        assigned = source;
        ItemSet constructed(source);
        EXPECT_EQ(Names(assigned), "ab");
        EXPECT_EQ(Names(constructed), "ab");
        ASSERT_EQ(capture.Entries().size(), 2u);
        for (const testsupport::LogCapture::Entry& entry : capture.Entries())
        {
            EXPECT_EQ(entry.level, logging::LOG_WARNING);
            EXPECT_EQ(entry.text,
                      "Copying dirty ReentrantOrderedSet, ignoring recent modifications.");
        }
        // The copy is a fresh set, not a locked one with the source's queue.
        EXPECT_FALSE(constructed.IsLocked());
        constructed.insert(pool.Get('d'));
        EXPECT_EQ(Names(constructed), "abd");
    }
    // Copying leaves the source's lock and queue alone, so c still arrives at its unlock.
    EXPECT_TRUE(source.IsLocked());
    source.Unlock();
    EXPECT_EQ(Names(source), "abc");
}

TEST(ReentrantOrderedSet, DestroyingWithQueuedChangesAppliesNothing)
{
    // Taken before any item exists, so the comparison at the end shows a leaked item as a higher
    // count.
    const int32_t before = util::Pointee::GetCurrentCount();
    testsupport::LogCapture capture;
    std::string deaths;
    {
        Pool pool;
        ItemSet set;
        pool.Fill(set, "ab");
        for (char name : std::string("abx"))
            pool.Get(name)->OnDeath([&, name] { deaths += name; });
        set.Lock();
        set.insert(pool.Get('x'));
        set.clear();
        // Now a and b live only through the set and x only through its queue, so the order of
        // deaths shows the order in which the two are torn down.
        pool.m_items.clear();
        EXPECT_EQ(deaths, "");
    }
    // The queue goes first (the never-inserted x), then the elements in order.
    EXPECT_EQ(deaths, "xab");
    EXPECT_EQ(util::Pointee::GetCurrentCount(), before);
    EXPECT_TRUE(capture.Entries().empty());
}

// Dead targets stay as null entries; a null erase removes the first of them.
TEST(ReentrantOrderedSet, WeakElementsOfDeadObjects)
{
    using WeakSet = util::ReentrantOrderedSet<util::WeakPtr<Item>>;
    Pool pool;
    WeakSet set;
    for (char name : std::string("abc"))
        set.insert(util::WeakPtr<Item>(pool.Get(name).Get()));
    // The pool is the only owner, so erasing the entries kills a and c. The set then reads null,
    // b, null, and the null erase leaves b, null.
    pool.m_items.erase('a');
    pool.m_items.erase('c');
    set.erase(util::WeakPtr<Item>());
    std::vector<std::string> names;
    for (const util::WeakPtr<Item>& item : set)
        names.push_back(item.Get() ? item.Get()->Name() : "null");
    EXPECT_EQ(names, (std::vector<std::string>{"b", "null"}));
}

// A value whose comparison can be made to fail.
struct Fragile
{
    int id;
    bool poisoned;
};

bool operator==(const Fragile& a, const Fragile& b)
{
    // A poisoned value can be stored and queued; it throws only once it is compared with another.
    if (a.poisoned || b.poisoned)
        throw std::runtime_error("poisoned");
    return a.id == b.id;
}

TEST(ReentrantOrderedSet, FailedQueueLeavesTheSetUsable)
{
    using FragileSet = util::ReentrantOrderedSet<Fragile>;
    auto ids = [](const FragileSet& set)
    {
        std::vector<int> result;
        for (const Fragile& value : set)
            result.push_back(value.id);
        return result;
    };

    FragileSet set;
    set.insert({1, false});
    set.Lock();
    set.insert({2, true});
    set.insert({3, false});
    // Applying 2 compares it with 1 and throws. The rest of the queue, 3, is dropped with it, and
    // the lock is released all the same.
    EXPECT_THROW(set.Unlock(), std::runtime_error);
    EXPECT_FALSE(set.IsLocked());
    set.insert({4, false});
    EXPECT_EQ(ids(set), (std::vector<int>{1, 4}));

    // While an exception unwinds, the guard reports the failure and lets the first one pass.
    testsupport::LogCapture capture;
    try
    {
        FragileSet::ScopedLock lock(set);
        // Applied when the guard unlocks during unwinding. A second exception leaving the guard's
        // destructor there would end the program, so it is logged instead.
        set.insert({5, true});
        throw std::logic_error("body");
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "body");
    }
    ASSERT_EQ(capture.Entries().size(), 1u);
    // Searching backwards from position 0 matches only at the start, so the text after the prefix
    // is left open.
    EXPECT_EQ(capture.Entries()[0].text.rfind("Caught exception: poisoned, ", 0), 0u);
    EXPECT_FALSE(set.IsLocked());
    set.insert({6, false});
    EXPECT_EQ(ids(set), (std::vector<int>{1, 4, 6}));
}

} // namespace
