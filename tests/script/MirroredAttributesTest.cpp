/*
 * Checks attributes that mirror native settings into script, in both directions. A script
 * assignment writes the native value and calls back, while an outside change waits for the next
 * poll, which then replaces the script value without a callback. WindowOwner holds the native
 * fields, hands them to the attributes and notes getter, setter and callback calls in a journal,
 * whose content and order the tests compare. Polls come from PokeAll directly or from the parser's
 * Update.
 */
#include "script/MirroredAttributes.h"
#include "ScriptTestHelpers.h"
#include "core/WindowParams.h"
#include "script/SceneCode.h"
#include "script/UserValues.h"
#include "util/Callback.h"

#include <functional>

namespace
{

using script::ObjectPtr;

// Stands in for the runtime core's system object: the current and the requested window
// settings, the vSync property behind a getter and a setter, and a journal of the calls.
class WindowOwner : public script::Reflected
{
public:
    WindowOwner() : script::Reflected("sys", nullptr)
    {
        // Create adds the attribute to its owner itself, so there is no AddVariable here, unlike
        // for the pokers below. The getter is not called during creation; the default is the value
        // passed in.
        m_vSync = script::AttribGetSet<bool, WindowOwner>::Create(
            this, "vSync", false, &WindowOwner::GetVSync, &WindowOwner::SetVSync);
        // A poker works on the address of the native field, so m_requested has to stay in place as
        // long as the attribute lives. The field's value at this moment becomes the default.
        AddVariable(script::VariablePtr(
            Watch(script::AttribRemotePoker<bool>::Create("resizable", &m_requested.resizable))));
        AddVariable(script::VariablePtr(
            Watch(script::AttribRemotePoker<bool>::Create("fullscreen", &m_requested.fullScreen))));
        AddVariable(script::VariablePtr(Watch(script::AttribRemotePoker<math::Vec2i>::Create(
            "resolution", &m_requested.resolution))));
        AddVariable(script::VariablePtr(
            Watch(script::AttribRemotePoker<int>::Create("antiAlias", &m_requested.antiAlias))));
        AddVariable(script::VariablePtr(
            Watch(script::AttribRemotePoker<int>::Create("depth", &m_requested.colorBits))));
        Watch(m_vSync);
    }

    bool GetVSync() const
    {
        // Noting the calls makes polls visible: a poll that finds nothing new reads vSync once and
        // leaves one "get".
        journal.push_back("get");
        return m_current.vSync;
    }
    // A result, as a driver call might give, is ignored.
    bool SetVSync(bool on)
    {
        journal.push_back(on ? "set true" : "set false");
        m_current.vSync = on;
        return true;
    }

    void Changed() { journal.push_back("changed"); }
    template <class T> void Old(T value)
    {
        // Receives the value from before the change and notes it as script would print it, for
        // example "old [640, 480]".
        journal.push_back("old " + script::ToObject(value)->ToString());
    }

    // The script value the member holds, not the native one.
    const ObjectPtr& ScriptValue(const util::String& name) const
    {
        // Gives the held object without evaluating it, so a binding such as {wanted} comes back as
        // the function itself. The name must exist, as the pointer is not checked.
        return FindVariablePtr(name)->GetValue();
    }

    // The getter and setter of vSync work on m_current; the pokers work on m_requested.
    core::WindowParams m_current;
    core::WindowParams m_requested;
    util::SharedPtr<script::TAttrib<bool>> m_vSync;
    // Mutable because the const getter writes to it.
    mutable util::StringList journal;

private:
    // Attaches both callbacks and hands back the reference it was given. With a temporary, as in
    // the constructor, the result may be used only within the same full expression.
    template <class Ptr> const Ptr& Watch(const Ptr& attribute)
    {
        using T = decltype(attribute->GetValue());
        attribute->AddCallback(util::MakeCallback(&WindowOwner::Changed, this));
        attribute->AddArgCallback(typename script::TAttrib<T>::ArgCallbackPtr(
            new util::CallbackArg<T>([this](T value) { Old(value); }, this)));
        return attribute;
    }
};

util::String Text(const ObjectPtr& value)
{
    return value ? value->ToString() : util::String("<null>");
}

class MirroredAttributesTest : public testsupport::ScriptFixture
{
protected:
    MirroredAttributesTest() : m_owner(new WindowOwner())
    {
        // Scripts reach the owner as "sys". The root and m_owner both hold it.
        m_root->AddVariable("sys", script::ObjectPtr(m_owner));
    }

    util::SharedPtr<WindowOwner> m_owner;
};

TEST_F(MirroredAttributesTest, UnchangedNativeValuesKeepTheirScriptObjects)
{
    // Equal to the default, so the first poll finds no difference.
    m_owner->m_current.vSync = false;
    const util::StringList names = {"vSync",      "resizable", "fullscreen",
                                    "resolution", "antiAlias", "depth"};
    // Addresses are compared, not values: a poll that replaced an object by an equal one would
    // show as well.
    std::vector<const script::Object*> before;
    for (const util::String& name : names)
        before.push_back(m_owner->ScriptValue(name).Get());
    // The first pass builds its profiler node.
    script::PokeMeOncePerFrame::PokeAll();
    const int32_t liveObjects = util::Pointee::GetCurrentCount();
    for (int frame = 0; frame < 2; ++frame)
        script::PokeMeOncePerFrame::PokeAll();
    // Polling unchanged values leaves no additional objects alive.
    EXPECT_EQ(liveObjects, util::Pointee::GetCurrentCount());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(before[i], m_owner->ScriptValue(names[i]).Get()) << names[i];
    // Three polls, one before the count and two after it, with one getter call each. No setter and
    // no callback ran.
    EXPECT_EQ((util::StringList{"get", "get", "get"}), m_owner->journal);
}

// Each row changes one native setting behind the attribute's back.
TEST_F(MirroredAttributesTest, OutsideChangesReachScriptAtTheNextPollWithoutCallbacks)
{
    struct Row
    {
        const char* name;
        std::function<void(WindowOwner&)> change;
        const char* shows;
    };
    const Row rows[] = {
        {"resizable", [](WindowOwner& o) { o.m_requested.resizable = false; }, "false"},
        {"fullscreen", [](WindowOwner& o) { o.m_requested.fullScreen = true; }, "true"},
        {"resolution", [](WindowOwner& o) { o.m_requested.resolution.y = 768; }, "[800, 768]"},
        {"antiAlias", [](WindowOwner& o) { o.m_requested.antiAlias = 4; }, "4"},
        {"depth", [](WindowOwner& o) { o.m_requested.colorBits = 16; }, "16"},
        {"vSync", [](WindowOwner& o) { o.m_current.vSync = true; }, "true"},
    };
    for (const Row& row : rows)
    {
        const script::AbstractAttrib* attribute =
            dynamic_cast<const script::AbstractAttrib*>(m_owner->FindVariablePtr(row.name));
        ASSERT_TRUE(attribute) << row.name;
        EXPECT_TRUE(attribute->IsDefault()) << row.name;
        // Holding a reference keeps the old object alive, so a new one cannot appear at its
        // address.
        const ObjectPtr before = m_owner->ScriptValue(row.name);
        row.change(*m_owner);
        // The native value has changed, but script still sees the old object until the poll.
        EXPECT_EQ(before, m_owner->ScriptValue(row.name)) << row.name;
        m_parser.Update();
        EXPECT_EQ(row.shows, Text(m_owner->ScriptValue(row.name))) << row.name;
        EXPECT_FALSE(attribute->IsDefault()) << row.name;
        EXPECT_EQ(row.shows, RunToString(util::String("sys.") + row.name)) << row.name;
    }
    // The rows ran six updates and changed six settings, yet the journal has neither a "set" nor a
    // "changed".
    for (const util::String& entry : m_owner->journal)
        EXPECT_EQ("get", entry);
}

TEST_F(MirroredAttributesTest, ScriptAssignmentsWriteTheVariableThenCallBackWithTheValueLastSeen)
{
    // The setting starts at 1, which is what the second callback reports.
    Run("sys.antiAlias = 2");
    EXPECT_EQ(2, m_owner->m_requested.antiAlias);
    EXPECT_EQ((util::StringList{"changed", "old 1"}), m_owner->journal);
    // The value it already holds: nothing written, nothing called.
    Run("sys.antiAlias = 2");
    EXPECT_EQ(2u, m_owner->journal.size());

    // No poll sees the 8, so the next assignment reports 2 as the old value, the last one the
    // attribute knew.
    m_owner->m_requested.antiAlias = 8;
    Run("sys.antiAlias = 4");
    EXPECT_EQ(4, m_owner->m_requested.antiAlias);
    EXPECT_EQ((util::StringList{"changed", "old 1", "changed", "old 2"}), m_owner->journal);
    const ObjectPtr assigned = m_owner->ScriptValue("antiAlias");
    m_parser.Update();
    // The poll finds the 4 that the assignment wrote and keeps the script object.
    EXPECT_EQ(assigned, m_owner->ScriptValue("antiAlias"));

    Run("sys.resolution = [1024, 768]");
    EXPECT_EQ(math::Vec2i(1024, 768), m_owner->m_requested.resolution);
    // A value that does not convert leaves the variable and puts the script value back.
    Run("sys.resolution = [1, 2, 3]");
    EXPECT_EQ(math::Vec2i(1024, 768), m_owner->m_requested.resolution);
    EXPECT_EQ("[1024, 768]", Text(m_owner->ScriptValue("resolution")));
}

// A binding wins over an outside change unless its result equals the changed value; then
// the poll replaces the binding by the plain value.
TEST_F(MirroredAttributesTest, BoundPokerOverridesOutsideChangesUnlessTheValuesAgree)
{
    // The braces make this a binding: a function without parameters whose result, 4, is written to
    // the native field.
    Run("wanted := 4; sys.antiAlias = {wanted}");
    EXPECT_EQ(4, m_owner->m_requested.antiAlias);
    const ObjectPtr binding = m_owner->ScriptValue("antiAlias");

    // The poll meets a native 2 while the binding still gives 4, so the 4 is written back and the
    // binding stays.
    m_owner->m_requested.antiAlias = 2;
    m_owner->journal.clear();
    m_parser.Update();
    EXPECT_EQ(4, m_owner->m_requested.antiAlias);
    EXPECT_EQ(binding, m_owner->ScriptValue("antiAlias"));
    // The callbacks report 4 as the old value although the native field held 2. The "get" comes
    // from the poll of vSync.
    EXPECT_EQ((util::StringList{"changed", "old 4", "get"}), m_owner->journal);

    Run("wanted = 5");
    // The native value and the result of the binding change to 5 together, so the poll takes the
    // plain 5. The later change of wanted to 6 then has no effect.
    m_owner->m_requested.antiAlias = 5;
    m_parser.Update();
    EXPECT_EQ("5", Text(m_owner->ScriptValue("antiAlias")));
    Run("wanted = 6");
    m_parser.Update();
    EXPECT_EQ(5, m_owner->m_requested.antiAlias);
}

TEST_F(MirroredAttributesTest, GetSetCallsTheGetterTwiceBeforeTheSetterAndKeepsTheValueLastSeen)
{
    Run("sys.vSync = true");
    // The order matters as much as the calls: the setter runs after both reads and before the
    // callbacks.
    EXPECT_EQ((util::StringList{"get", "get", "set true", "changed", "old false"}),
              m_owner->journal);
    EXPECT_TRUE(m_owner->m_current.vSync);
    // Held so that the replacement made by the poll must have another address.
    const ObjectPtr assigned = m_owner->ScriptValue("vSync");

    // The last value seen is still false, so the poll brings a fresh script value.
    m_owner->journal.clear();
    script::PokeMeOncePerFrame::PokeAll();
    EXPECT_NE(assigned, m_owner->ScriptValue("vSync"));
    EXPECT_EQ("true", Text(m_owner->ScriptValue("vSync")));
    // A poll that finds a difference reads the getter twice; one without a difference reads it
    // once.
    EXPECT_EQ((util::StringList{"get", "get"}), m_owner->journal);

    // A binding whose result differs from the value last seen is dropped by the first poll.
    Run("sys.vSync = {false}");
    m_parser.Update();
    EXPECT_FALSE(m_owner->m_current.vSync);
    EXPECT_EQ("false", Text(m_owner->ScriptValue("vSync")));
    // If the binding {false} were still there, the next update would set this back to false.
    m_owner->m_current.vSync = true;
    m_parser.Update();
    EXPECT_TRUE(m_owner->m_current.vSync);
}

TEST_F(MirroredAttributesTest, ResetToDefaultRestoresTheValueAtCreation)
{
    m_owner->m_requested.resolution = math::Vec2i(640, 480);
    // Lets the attribute take over 640 by 480 as its current value, which the reset then reports
    // as the old one.
    script::PokeMeOncePerFrame::PokeAll();
    script::Variable* resolution = m_owner->FindVariablePtr("resolution");
    EXPECT_FALSE(dynamic_cast<script::AbstractAttrib*>(resolution)->IsDefault());
    m_owner->journal.clear();
    // A reset acts like an assignment of the default: it writes the native field and runs the
    // callbacks.
    resolution->ResetToDefault();
    EXPECT_EQ(math::Vec2i(800, 600), m_owner->m_requested.resolution);
    EXPECT_EQ("[800, 600]", Text(resolution->GetValue()));
    EXPECT_EQ((util::StringList{"changed", "old [640, 480]"}), m_owner->journal);
}

TEST_F(MirroredAttributesTest, ANameClashDestroysTheNewAttribute)
{
    const int polled = script::PokeMeOncePerFrame::GetCount();
    using VSync = script::AttribGetSet<bool, WindowOwner>;
    // "VSYNC" clashes with "vSync" because names match whatever their case. The alias VSync keeps
    // the comma between the template arguments out of the macro call, where it would separate
    // macro arguments.
    EXPECT_THROW(
        VSync::Create(m_owner.Get(), "VSYNC", true, &WindowOwner::GetVSync, &WindowOwner::SetVSync),
        BadDataException);
    // The attribute that failed to be added must not stay among the polled ones. Removing a
    // variable likewise destroys its attribute and lowers the count by one.
    EXPECT_EQ(polled, script::PokeMeOncePerFrame::GetCount());
    m_owner->RemoveVariable("depth");
    EXPECT_EQ(polled - 1, script::PokeMeOncePerFrame::GetCount());
}

// The configuration writes the user's values. A native value that the program changed is
// the program's own, even when the poll that finds it runs inside a scene load; the native
// echo of a scene's assignment, polled after the scene, is still the scene's.
TEST_F(MirroredAttributesTest, PolledValuesKeepWhoSetThemForTheConfiguration)
{
    Run("sys.vSync = false; sys.antiAlias = 4");
    const script::SceneMarkPtr mark(new script::SceneMark("hostile.vxn"));
    {
        // Assignments belong to the scene while this object lives, here until the end of the
        // block.
        const script::SceneCode::Scope scene(mark);
        m_owner->FindVariablePtr("vSync")->SetValue(script::ToObject(true));
    }
    // Runs after the scene has ended and finds the native true that the scene's assignment caused.
    script::PokeMeOncePerFrame::PokeAll();
    EXPECT_TRUE(m_owner->m_current.vSync);
    {
        const script::SceneCode::Scope scene(mark);
        // The program changes the native value itself; only the poll happens while the scene is
        // loading.
        m_owner->m_requested.antiAlias = 2;
        script::PokeMeOncePerFrame::PokeAll();
    }
    // Takes effect while it lives, so it has to exist before the values are written out.
    const script::UserValuesOnly userValues;
    const auto written = [&](const char* name)
    { return m_owner->FindVariablePtr(name)->ToExpression()->ToCode(); };
    // The user's false is written although the native value is true by now, since that true came
    // from the scene. For antiAlias the program's 2 replaces the user's 4.
    EXPECT_EQ("vSync = false", written("vSync"));
    EXPECT_EQ("antiAlias = 2", written("antiAlias"));
}

} // namespace
