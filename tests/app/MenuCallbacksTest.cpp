/*
 * Checks how long menu callbacks keep their group alive and when the menus close around a call.
 * Two free functions append to a list shared by the tests, so one comparison shows which of them
 * ran, in what order and with which group; a recorder object instead samples the pop-up count at
 * the moment it is called. The fixture empties the list before each test, since it outlives them.
 */
#include "MenuFixture.h"

#include "app/scene/Group.h"
#include "app/widgets/ContextMenuActions.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using util::String;

std::vector<String> s_calls;

void ByReference(app::GroupPtr& group)
{
    s_calls.push_back("reference " + group->m_name);
}

void ByValue(app::GroupPtr group)
{
    s_calls.push_back("value " + group->m_name);
}

// Notes how many pop-ups were open when it was called.
class Recorder
{
public:
    void Record()
    {
        popupsAtCall.push_back(
            app::App::GetInstance()->GetGUI().GetPopupLayer()->GetChildren().size());
    }
    std::vector<size_t> popupsAtCall;
};

class MenuCallbacksTest : public apptest::MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        s_calls.clear();
    }
};

TEST_F(MenuCallbacksTest, AGroupCallbackKeepsItsGroupForAsLongAsItLives)
{
    util::CallbackPtr byReference, byValue;
    util::WeakPtr<app::Group> watched;
    {
        // This handle ends with the block, so the callbacks must keep the group alive from then
        // on.
        const app::GroupPtr group(new app::Group("parts"));
        watched = group.Get();
        byReference = app::MakeCallback(&ByReference, group);
        byValue = app::MakeCallback(&ByValue, group);
    }
    // The group copy a panel is built for is held by nothing else.
    byReference->Call();
    byValue->Call();
    EXPECT_EQ((std::vector<String>{"reference parts", "value parts"}), s_calls);
    // Assigning an empty pointer drops the callback. The weak pointer is read after each drop, to
    // tell one remaining owner from none.
    byReference = util::CallbackPtr();
    ASSERT_TRUE(watched.Get()) << "the other callback still holds it";
    byValue = util::CallbackPtr();
    EXPECT_FALSE(watched.Get()) << "the last callback gave it back";
}

TEST_F(MenuCallbacksTest, AGroupCallbackForNoGroupFailsItsAssertion)
{
    try
    {
        app::MakeCallback(&ByReference, app::GroupPtr());
        ADD_FAILURE() << "no exception";
    }
    catch (const BadCoderException& e)
    {
        EXPECT_NE(String::npos, String(e.what()).find("obj")) << e.what();
    }
}

TEST_F(MenuCallbacksTest, TheMenusCloseBeforeTheCall)
{
    GUI().AddPopup(gui::ComponentPtr(new gui::Component(gui::LayoutPtr())));
    ASSERT_EQ(1u, GUI().GetPopupLayer()->GetChildren().size());
    Recorder recorder;
    app::CloseMenusAndCall(&Recorder::Record, &recorder);
    // The braces make a list with one element, 0: exactly one call, made when the pop-up added
    // above was gone. A call before the closing would have noted 1.
    EXPECT_EQ(std::vector<size_t>{0}, recorder.popupsAtCall);
}

} // namespace
