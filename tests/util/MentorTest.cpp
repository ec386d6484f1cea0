/*
 * Drives util::Mentor, a handle that loads a resource through a supplied function, using a loader
 * whose result each case picks. The fixture sets up one handle under test and the static default
 * handle, whose resource is shared when the first ends up with none. LoaderScript chooses and
 * counts the loader results, Listener counts the load and unload callbacks, and the tests compare
 * these counters with what the handle holds, what was logged and what the registry lists. Scripts
 * are bound by address, so they have to outlive the handles.
 */
#include "util/Mentor.h"

#include "support/LogCapture.h"
#include "util/Callback.h"

#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>

#include <stdexcept>
#include <string>

namespace testresources
{

// Derives from Pointee so that SharedPtr can count it and WeakPtr can observe its death.
class Texture : public util::Pointee
{
};

// Nothing sets a default handle for fonts.
class Font : public util::Pointee
{
};

} // namespace testresources

namespace
{

using testresources::Font;
using testresources::Texture;
using TextureMentor = util::Mentor<Texture>;

enum class LoaderResult
{
    New,
    Same,
    Null,
    StdException,
    OtherException,
};

// A loader whose result each case chooses.
struct LoaderScript
{
    LoaderResult result = LoaderResult::New;
    int calls = 0;
    TextureMentor* handle = nullptr;

    // Runs through the bound address of the script, so a change to result takes effect at the next
    // load without building a new handle.
    Texture* Make()
    {
        ++calls;
        switch (result)
        {
        case LoaderResult::New:
            return new Texture;
        case LoaderResult::Same:
            // Hands back the pointer already held, which a handle that released its resource first
            // could have deleted.
            return handle->m_resource.Get();
        case LoaderResult::Null:
            return nullptr;
        case LoaderResult::StdException:
            throw std::runtime_error("boom");
        case LoaderResult::OtherException:
            throw 42;
        }
        return nullptr;
    }
};

// Counts the callbacks and notes whether the resource was still held at the unload.
class Listener : public util::Pointee
{
public:
    explicit Listener(TextureMentor* handle) : m_handle(handle) {}

    void OnLoad() { ++m_loads; }
    void OnUnload()
    {
        ++m_unloads;
        // Read during the callback, because once Unload has returned the order of callback and
        // release can no longer be told.
        m_heldAtUnload = static_cast<bool>(m_handle->m_resource);
    }

    TextureMentor* m_handle;
    int m_loads = 0;
    int m_unloads = 0;
    bool m_heldAtUnload = false;
};

class MentorTest : public ::testing::Test
{
protected:
    MentorTest()
    {
        m_defaultScript.result = LoaderResult::New;
        TextureMentor::s_default =
            new TextureMentor(boost::bind(&LoaderScript::Make, &m_defaultScript));
        m_defaultScript.handle = TextureMentor::s_default.Get();
        m_handle = new TextureMentor(boost::bind(&LoaderScript::Make, &m_script));
        m_script.handle = m_handle.Get();
        m_listener = new Listener(m_handle.Get());
        m_handle->m_onLoad.Add(util::MakeCallback(&Listener::OnLoad, m_listener.Get()));
        m_handle->m_onUnload.Add(util::MakeCallback(&Listener::OnUnload, m_listener.Get()));
    }

    ~MentorTest() override
    {
        // Both handles go while the scripts they are bound to still exist. s_default and
        // g_frameTime outlive the fixture, so leaving them set would carry a pointer to a dead
        // script and a stale time into the next test.
        m_handle.Reset(nullptr);
        TextureMentor::s_default.Reset(nullptr);
        g_frameTime = 0;
    }

    LoaderScript m_script;
    LoaderScript m_defaultScript;
    util::SharedPtr<TextureMentor> m_handle;
    util::SharedPtr<Listener> m_listener;
};

enum class Action
{
    Load,
    ForceLoad,
    Unload,
};

// What the handle should hold after the action. DefaultsResource means the very object the default
// holds, not a second one like it.
enum class Holds
{
    Nothing,
    Old,
    New,
    DefaultsResource,
};

TEST_F(MentorTest, LoadingFollowsTheLoadersResult)
{
    struct Case
    {
        const char* name;
        bool loadedBefore;
        Action action;
        LoaderResult result;
        Holds holds;
        bool oldDeleted;
        int loaderCalls;
        int loadCallbacks;
        int unloadCallbacks;
        int defaultLoaderCalls;
    };
    // An exception with a resource held keeps the old one and still fires the load callback; with
    // nothing held it ends like a null result, on the default's resource and without a callback. A
    // null result gives up even a held resource. The default's loader runs once in the fallback
    // rows because the default is unloaded before each action.
    const Case cases[] = {
        {"Load on an unloaded handle", false, Action::Load, LoaderResult::New, Holds::New, false, 1,
         1, 0, 0},
        {"Load on a loaded handle", true, Action::Load, LoaderResult::New, Holds::Old, false, 0, 0,
         0, 0},
        {"ForceLoad replaces", true, Action::ForceLoad, LoaderResult::New, Holds::New, true, 1, 1,
         0, 0},
        {"ForceLoad with the held resource", true, Action::ForceLoad, LoaderResult::Same,
         Holds::Old, false, 1, 1, 0, 0},
        {"null on an unloaded handle", false, Action::ForceLoad, LoaderResult::Null,
         Holds::DefaultsResource, false, 1, 0, 0, 1},
        {"null on a loaded handle", true, Action::ForceLoad, LoaderResult::Null,
         Holds::DefaultsResource, true, 1, 0, 0, 1},
        {"standard exception on a loaded handle", true, Action::ForceLoad,
         LoaderResult::StdException, Holds::Old, false, 1, 1, 0, 0},
        {"other exception on a loaded handle", true, Action::ForceLoad,
         LoaderResult::OtherException, Holds::Old, false, 1, 1, 0, 0},
        {"exception on an unloaded handle", false, Action::ForceLoad, LoaderResult::StdException,
         Holds::DefaultsResource, false, 1, 0, 0, 1},
        {"Unload on a loaded handle", true, Action::Unload, LoaderResult::New, Holds::Nothing, true,
         0, 0, 1, 0},
        {"Unload on an unloaded handle", false, Action::Unload, LoaderResult::New, Holds::Nothing,
         false, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drops what the previous case left, which may be the default's resource.
        m_handle->Unload();
        if (c.loadedBefore)
        {
            m_script.result = LoaderResult::New;
            m_handle->Load();
        }
        // A weak handle, because a strong one would keep the old resource alive and its deletion
        // could not be seen.
        util::WeakPtr<Texture> old(m_handle->m_resource.Get());
        TextureMentor::s_default->Unload();
        // Cleared after the preparation, whose own Load and Unload calls move the same counters.
        m_listener->m_loads = m_listener->m_unloads = 0;
        m_script.calls = m_defaultScript.calls = 0;
        m_script.result = c.result;

        switch (c.action)
        {
        case Action::Load:
            m_handle->Load();
            break;
        case Action::ForceLoad:
            m_handle->ForceLoad();
            break;
        case Action::Unload:
            m_handle->Unload();
            break;
        }

        Texture* held = m_handle->m_resource.Get();
        switch (c.holds)
        {
        case Holds::Nothing:
            EXPECT_EQ(nullptr, held);
            break;
        case Holds::Old:
            EXPECT_EQ(old.Get(), held);
            EXPECT_NE(nullptr, held);
            break;
        case Holds::New:
            EXPECT_NE(nullptr, held);
            EXPECT_NE(old.Get(), held);
            break;
        case Holds::DefaultsResource:
            EXPECT_NE(nullptr, held);
            EXPECT_EQ(TextureMentor::s_default->m_resource.Get(), held);
            break;
        }
        // Without an earlier load, old was null from the start, so finding it null would say
        // nothing about a deletion.
        if (c.loadedBefore)
        {
            EXPECT_EQ(c.oldDeleted, old.Get() == nullptr);
        }
        EXPECT_EQ(c.loaderCalls, m_script.calls);
        EXPECT_EQ(c.loadCallbacks, m_listener->m_loads);
        EXPECT_EQ(c.unloadCallbacks, m_listener->m_unloads);
        EXPECT_EQ(c.defaultLoaderCalls, m_defaultScript.calls);
        if (c.unloadCallbacks > 0)
        {
            EXPECT_TRUE(m_listener->m_heldAtUnload);
        }
    }
}

TEST_F(MentorTest, LoaderFailuresAreReportedThenLogged)
{
    // With a resource held, a failed load keeps it and does not turn to the default.
    m_handle->Load();
    {
        testsupport::LogCapture cap;
        m_script.result = LoaderResult::StdException;
        m_handle->ForceLoad();
        ASSERT_EQ(2u, cap.Entries().size());
        EXPECT_EQ(logging::LOG_WARNING, cap.Entries()[0].level);
        EXPECT_EQ(0u, cap.Entries()[0].text.find("Caught exception: boom, ")) << cap.Texts()[0];
        EXPECT_NE(std::string::npos, cap.Entries()[0].text.find("util/Mentor.h:"));
        EXPECT_EQ(logging::LOG_ERROR, cap.Entries()[1].level);
        EXPECT_EQ("boom", cap.Entries()[1].text);
    }
    {
        testsupport::LogCapture cap;
        m_script.result = LoaderResult::OtherException;
        m_handle->ForceLoad();
        ASSERT_EQ(2u, cap.Entries().size());
        EXPECT_EQ(logging::LOG_WARNING, cap.Entries()[0].level);
        EXPECT_EQ(0u, cap.Entries()[0].text.find("Caught an unknown exception: "));
        EXPECT_EQ(logging::LOG_ERROR, cap.Entries()[1].level);
        // The type appears by its mangled typeid name, in which 13 and 7 are the lengths of
        // testresources and Texture. Renaming or moving the class changes this text.
        EXPECT_EQ("Unknown error while loading N13testresources7TextureE", cap.Entries()[1].text);
    }
    // A null result is not an error.
    testsupport::LogCapture cap;
    m_script.result = LoaderResult::Null;
    m_handle->ForceLoad();
    EXPECT_TRUE(cap.Entries().empty());
}

TEST_F(MentorTest, NullOnTheDefaultItselfLeavesItUnloaded)
{
    // The default does not fall back on itself: one null result ends the attempt after a single
    // loader call.
    m_defaultScript.result = LoaderResult::Null;
    TextureMentor::s_default->ForceLoad();
    EXPECT_FALSE(TextureMentor::s_default->m_resource);
    EXPECT_EQ(1, m_defaultScript.calls);

    // A failing handle then shares the default's nothing.
    m_script.result = LoaderResult::Null;
    // Get loads on demand. The handle's loader gives null, the default is asked to load again, its
    // count goes from 1 to 2, and both stay empty.
    EXPECT_FALSE(m_handle->Get());
    EXPECT_EQ(2, m_defaultScript.calls);
    EXPECT_EQ(0, m_listener->m_loads);
}

TEST_F(MentorTest, StampsFollowTheFrameTime)
{
    g_frameTime = 2.5;
    util::SharedPtr<TextureMentor> handle(
        new TextureMentor(boost::bind(&LoaderScript::Make, &m_script)));
    EXPECT_EQ(2.5, handle->m_stamp);
    g_frameTime = 3.0;
    util::SharedPtr<Texture> first = handle->Get();
    EXPECT_EQ(3.0, handle->m_stamp);
    g_frameTime = 4.0;
    // A second Get moves the stamp from 3.0 to 4.0 but returns the held resource, so the loader
    // count stays at 1.
    EXPECT_EQ(first, handle->Get());
    EXPECT_EQ(4.0, handle->m_stamp);
    EXPECT_EQ(1, m_script.calls);

    // Falling back stamps the default's use too.
    g_frameTime = 5.0;
    m_script.result = LoaderResult::Null;
    handle->ForceLoad();
    EXPECT_EQ(5.0, TextureMentor::s_default->m_stamp);
    EXPECT_EQ(TextureMentor::s_default->m_resource, handle->m_resource);
}

TEST_F(MentorTest, HandlesAreRegisteredAndDieWithoutCallbacks)
{
    // A baseline is needed because the fixture's two handles are already registered.
    const int before = util::ClassTracker<util::AbstractMentor>::GetCount();
    util::SharedPtr<TextureMentor> handle(
        new TextureMentor(boost::bind(&LoaderScript::Make, &m_script)));
    EXPECT_EQ(before + 1, util::ClassTracker<util::AbstractMentor>::GetCount());
    EXPECT_EQ(typeid(Texture), handle->GetType());

    // Held here so that its counter can still be read after the handle has gone.
    util::SharedPtr<Listener> keepAlive(new Listener(handle.Get()));
    handle->m_onUnload.Add(util::MakeCallback(&Listener::OnUnload, keepAlive.Get()));
    handle->Load();
    util::WeakPtr<Texture> resource(handle->m_resource.Get());
    handle.Reset(nullptr);
    EXPECT_EQ(0, keepAlive->m_unloads);
    EXPECT_EQ(nullptr, resource.Get());
    EXPECT_EQ(before, util::ClassTracker<util::AbstractMentor>::GetCount());

    // Every handle is reached from the registry as an AbstractMentor.
    int textures = 0;
    // The registry lists the ClassTracker base of each handle. The cast goes back down to
    // AbstractMentor, and each matching type adds 1. The local handle was reset above and no
    // longer counts.
    for (util::ClassTracker<util::AbstractMentor>* entry :
         util::ClassTracker<util::AbstractMentor>::s_instances)
        textures += static_cast<util::AbstractMentor*>(entry)->GetType() == typeid(Texture);
    EXPECT_EQ(2, textures); // the fixture's handle and the default
}

TEST(MentorFontTest, NullWithoutADefaultThrows)
{
    // With Mentor<Font>::s_default left empty, a null result ends in dereferencing an empty
    // SharedPtr. That exception reaches the caller of ForceLoad, unlike one thrown by a loader.
    util::SharedPtr<util::Mentor<Font>> handle(
        new util::Mentor<Font>([]() -> Font* { return nullptr; }));
    testsupport::LogCapture cap;
    try
    {
        handle->ForceLoad();
        FAIL() << "no default handle, yet no error";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ("Tried to dereference a NULL SharedPtr", e.what());
    }
    EXPECT_FALSE(handle->m_resource);
    EXPECT_EQ(typeid(Font), handle->GetType());
}

} // namespace
