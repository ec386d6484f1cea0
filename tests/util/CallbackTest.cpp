/*
 * Checks the lifetime rules between a Callback, the owner its method is bound to and the observers
 * that hold it. The owner's death orphans the callback, which tells its observers so that they can
 * drop their references, all before the owner's next observer hears of it. A journal records calls
 * and deaths in one string, so their order is compared as text, while weak pointers and Pointee's
 * count of live objects show what is gone. Each journal is declared before its owners, because
 * their destructors write into it.
 */
#include "CallbackProbes.h"

#include "support/LogCapture.h"
#include "util/Callback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using callbackprobes::DeathProbe;
using callbackprobes::Journal;
using callbackprobes::Owner;
using callbackprobes::OwnerPtr;
using util::CallbackPtr;
using util::MakeCallback;

// A holder that lets go of its reference when told, as the sets do.
class Holder : public util::CallbackObserver
{
public:
    void Hold(const CallbackPtr& callback)
    {
        m_held = callback;
        callback->AddObserver(this);
    }
    void OnCallbackDeath(util::Callback* callback) override
    {
        // Noted before the release, which may destroy the callback. The pointers in told are
        // compared, not followed.
        told.push_back(callback);
        m_held.Reset(nullptr);
    }
    std::vector<util::Callback*> told;

private:
    CallbackPtr m_held;
};

class DerivedOwner : public Owner
{
public:
    using Owner::Owner;
    void Virtual() override { m_journal->Note(m_name + ".derived"); }
};

TEST(Callback, CallsTheBoundMethodWhileTheOwnerLives)
{
    Journal journal;
    OwnerPtr owner(new DerivedOwner("A", &journal));
    MakeCallback(&Owner::Hit, owner.Get())->Call();
    MakeCallback(&Owner::Virtual, owner.Get())->Call();
    MakeCallback(&Owner::Take, owner.Get(), "text")->Call();
    EXPECT_EQ(journal.text, "A A.derived A:text ");
}

// The owner's death reaches the callback's holder, which drops it; the callback is gone
// before the owner's next observer hears of the death.
TEST(Callback, OwnersDeathOrphansItAndItsHolderDropsIt)
{
    Journal journal;
    OwnerPtr owner(new Owner("A", &journal));
    Holder holder;
    CallbackPtr callback = MakeCallback(&Owner::Hit, owner.Get());
    util::Callback* raw = callback.Get();
    const util::WeakPtr<util::Callback> watch(raw);
    holder.Hold(callback);
    // The holder now has the last reference to the callback, so its letting go destroys it.
    callback.Reset(nullptr);

    bool goneBeforeNextObserver = false;
    // Registered after the callback and therefore told second; by then the watch must be empty.
    DeathProbe next([&] { goneBeforeNextObserver = watch.Get() == nullptr; });
    owner->AddObserver(&next);
    owner.Reset(nullptr);

    EXPECT_EQ(holder.told, std::vector<util::Callback*>{raw});
    EXPECT_TRUE(goneBeforeNextObserver);
}

TEST(Callback, OrphanedCallbackIsInert)
{
    testsupport::LogCapture capture;
    Journal journal;
    OwnerPtr owner(new Owner("A", &journal));
    CallbackPtr callback = MakeCallback(&Owner::Hit, owner.Get());
    owner.Reset(nullptr);
    callback->Call();
    // Just the owner's death is noted: the call through the orphan adds no "A " and logs nothing.
    EXPECT_EQ(journal.text, "~A ");
    EXPECT_TRUE(capture.Entries().empty());
    // Destroying it now must not touch the dead owner (the sanitizer watches).
    callback.Reset(nullptr);
}

TEST(Callback, CallHoldsTheOwner)
{
    Journal journal;
    OwnerPtr owner(new Owner("A", &journal));
    Owner* raw = owner.Get();
    raw->SetAction(
        [&]
        {
            // Drops the last reference outside the call. If Call did not hold the owner, "~A"
            // would come before "dropped" and Hit would return into a dead object.
            owner.Reset(nullptr);
            journal.Note("dropped");
        });
    CallbackPtr callback = MakeCallback(&Owner::Hit, raw);
    callback->Call();
    EXPECT_EQ(journal.text, "A dropped ~A ");
}

TEST(Callback, CallHoldsTheCallbackItself)
{
    Journal journal;
    OwnerPtr owner(new Owner("A", &journal));
    const int32_t before = util::Pointee::GetCurrentCount();
    CallbackPtr callback;
    std::string seen;
    // The captured text lives in the function being run; it must survive the drop.
    const std::string text(64, 'x');
    callback.Reset(new util::Callback(
        [&callback, &seen, text]
        {
            // Drops the last outside reference to the callback whose function is running. The
            // capture can still be read on the next line because Call holds the callback until the
            // function returns.
            callback.Reset(nullptr);
            seen = text;
        },
        owner.Get()));
    callback->Call();
    EXPECT_EQ(seen, text);
    EXPECT_EQ(util::Pointee::GetCurrentCount(), before);
}

TEST(Callback, OwnerWithoutReferencesIsNeverDeleted)
{
    Journal journal;
    // Lives on the stack with a count of 0, so a call that takes and gives back a reference must
    // not delete it when the count returns to 0. Two calls without a "~A" show this.
    Owner owner("A", &journal);
    CallbackPtr callback = MakeCallback(&Owner::Hit, &owner);
    callback->Call();
    callback->Call();
    EXPECT_EQ(owner.GetRefCount(), 0);
    EXPECT_EQ(journal.text, "A A ");
}

TEST(Callback, NullOwnerIsACodeError)
{
    testsupport::LogCapture capture;
    const int32_t before = util::Pointee::GetCurrentCount();
    EXPECT_THROW(MakeCallback(&Owner::Hit, nullptr), BadCoderException);
    EXPECT_THROW(MakeCallback(&Owner::Take, nullptr, "text"), BadCoderException);
    // A refused callback must not stay behind half made.
    EXPECT_EQ(util::Pointee::GetCurrentCount(), before);
    ASSERT_FALSE(capture.Entries().empty());
    EXPECT_EQ(capture.Entries()[0].text.rfind("Code assertion failed: \"obj\" in function ", 0),
              0u);
}

TEST(Callback, BoundSharedPtrLivesAsLongAsTheCallback)
{
    Journal journal;
    OwnerPtr bound(new Owner("bound", &journal));
    struct Keeper : Owner
    {
        using Owner::Owner;
        void Keep(OwnerPtr) {}
    };
    util::SharedPtr<Keeper> keeper(new Keeper("K", &journal));
    CallbackPtr callback = MakeCallback(&Keeper::Keep, keeper.Get(), bound);
    // The copy stored in the callback is now the last reference to the bound owner, so "~bound"
    // must wait until the callback goes.
    bound.Reset(nullptr);
    EXPECT_EQ(journal.text, "");
    callback.Reset(nullptr);
    EXPECT_EQ(journal.text, "~bound ");
}

// Both entries leave the owner, so its later death reaches nothing of the callbacks.
TEST(Callback, DestroyedLiveCallbackLeavesTheOwner)
{
    Journal journal;
    OwnerPtr owner(new Owner("A", &journal));
    CallbackPtr first = MakeCallback(&Owner::Hit, owner.Get());
    int told = 0;
    DeathProbe probe([&] { ++told; });
    owner->AddObserver(&probe);
    // The probe now sits between the two callbacks among the owner's observers. Taking both
    // callbacks out must leave it in place, to be told once.
    CallbackPtr second = MakeCallback(&Owner::Hit, owner.Get());
    first.Reset(nullptr);
    second.Reset(nullptr);
    owner.Reset(nullptr);
    EXPECT_EQ(told, 1);
}

TEST(Callback, HoldersAreToldOnceEachInRegistrationOrderOfTheCallbacks)
{
    Journal journal;
    OwnerPtr owner(new Owner("A", &journal));
    CallbackPtr first = MakeCallback(&Owner::Hit, owner.Get());
    CallbackPtr second = MakeCallback(&Owner::Hit, owner.Get());
    Holder holder;
    // The holder registers with first twice, yet it must be told of it once: first, second, and
    // not first again.
    for (const CallbackPtr& callback : {first, second, first})
        callback->AddObserver(&holder);
    owner.Reset(nullptr);
    EXPECT_EQ(holder.told, (std::vector<util::Callback*>{first.Get(), second.Get()}));
    // A callback held outside any holder survives, orphaned.
    first->Call();
    EXPECT_EQ(journal.text, "~A ");
}

TEST(Callback, RemovedHolderIsNotTold)
{
    Journal journal;
    OwnerPtr owner(new Owner("A", &journal));
    CallbackPtr callback = MakeCallback(&Owner::Hit, owner.Get());
    Holder kept;
    Holder removed;
    callback->AddObserver(&kept);
    callback->AddObserver(&removed);
    callback->RemoveObserver(&removed);
    // The second removal finds nothing to remove and must leave the other holder registered.
    callback->RemoveObserver(&removed);
    owner.Reset(nullptr);
    EXPECT_EQ(kept.told.size(), 1u);
    EXPECT_TRUE(removed.told.empty());
}

} // namespace
