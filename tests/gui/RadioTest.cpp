/*
 * Tests the selection rules of radio groups and the tabs of a panel. Buttons join a RadioGroup on
 * construction or through Add, and the group then drives their OnSelected and OnDeselected hooks
 * and its own selection callbacks. Recorder logs the hooks in the order they arrive, while a
 * Counter on the group counts the changes, so a test can check the order and the number
 * separately. The tab tests reach the headers through the tab bar's children and click them as
 * buttons, then compare the page shown, the header colours and the layout.
 */
#include "ButtonFixture.h"
#include "gui/components/RadioButton.h"
#include "gui/components/TabbedPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using gui::AbstractRadioButton;
using gui::ComponentPtr;
using gui::RadioGroup;
using gui::RadioGroupPtr;
using gui::TabbedPanel;
using guitest::Counter;
using math::Vec2;
using math::Vec4;

// Writes its name and each selection hook that reaches it into a shared log.
class Recorder : public AbstractRadioButton
{
public:
    // The base constructor joins the group before this class's part exists, so a selection made
    // during the join doesn't reach the overrides below and leaves nothing in the log.
    Recorder(const std::string& name, const RadioGroupPtr& group, std::vector<std::string>& log)
        : AbstractRadioButton(group), m_name(name), m_log(log)
    {
    }

    void OnSelected() override { m_log.push_back(m_name + " selected"); }
    void OnDeselected() override { m_log.push_back(m_name + " deselected"); }

private:
    std::string m_name;
    // Held by reference, so the log has to outlive the button.
    std::vector<std::string>& m_log;
};

using RecorderPtr = util::SharedPtr<Recorder>;

class RadioTest : public guitest::ButtonFixture
{
protected:
    void SetUp() override
    {
        ButtonFixture::SetUp();
        // Added before a button exists, so the selection of the first member is counted too.
        m_group->m_selectionCallbacks.Add(m_changes->MakeCallback());
    }

    RecorderPtr Make(const std::string& name)
    {
        return RecorderPtr(new Recorder(name, m_group, m_log));
    }

    // The buttons of Make share this group; the tests hold the buttons themselves.
    RadioGroupPtr m_group{new RadioGroup};
    util::SharedPtr<Counter> m_changes{new Counter};
    std::vector<std::string> m_log;
};

TEST_F(RadioTest, TheFirstMemberIsSelectedAndLaterOnesJoinUnselected)
{
    // The two are made from left to right, so "a" joins the empty group and is selected, which is
    // the single change counted below.
    const RecorderPtr a = Make("a"), b = Make("b");
    EXPECT_EQ(a.Get(), m_group->GetSelected());
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    EXPECT_EQ(1, m_changes->count);

    // Hooks reach only a button that is whole: one made in another group joins this one.
    std::vector<std::string> log;
    const RadioGroupPtr other(new RadioGroup);
    // "c" is selected in its own group while under construction, which is why the log is still
    // empty when it joins the second one.
    const RecorderPtr c(new Recorder("c", other, log));
    m_group->Add(c.Get());
    // Joining a group that has a selection tells the newcomer that it is deselected; joining an
    // empty one, further down, tells it that it is selected.
    EXPECT_EQ(std::vector<std::string>{"c deselected"}, log);
    EXPECT_EQ(a.Get(), m_group->GetSelected());
    m_group->Remove(c.Get());
    const RadioGroupPtr empty(new RadioGroup);
    empty->Add(c.Get());
    EXPECT_EQ((std::vector<std::string>{"c deselected", "c selected"}), log);
    // Removing the sole member leaves no selection, as there is nobody to pass it to.
    empty->Remove(c.Get());
    EXPECT_FALSE(empty->GetSelected());
}

TEST_F(RadioTest, SelectingTheSelectionCallsNothingButClickingItStillCallsBack)
{
    const RecorderPtr a = Make("a"), b = Make("b");
    const util::SharedPtr<Counter> clicks(new Counter);
    a->AddCallback(clicks->MakeCallback());
    // Drops the change counted when "a" joined.
    m_changes->count = 0;

    m_group->Select(a.Get());
    // A click on the selected button runs the button's own callbacks, 1 here, but neither the
    // hooks nor the group's callbacks.
    a->Click();
    EXPECT_TRUE(m_log.empty()) << testing::PrintToString(m_log);
    EXPECT_EQ(0, m_changes->count);
    EXPECT_EQ(1, clicks->count);

    b->Click();
    // The old selection hears of the change before the new one.
    EXPECT_EQ((std::vector<std::string>{"a deselected", "b selected"}), m_log);
    EXPECT_EQ(1, m_changes->count);
    // Null is a valid argument and clears the selection: only the old button's hook runs, as no
    // new one follows.
    m_group->Select(nullptr);
    EXPECT_EQ((std::vector<std::string>{"a deselected", "b selected", "b deselected"}), m_log);
    EXPECT_FALSE(m_group->GetSelected());
}

TEST_F(RadioTest, DestroyingTheSelectionSelectsAnotherUntilNoneIsLeft)
{
    // A braced list is evaluated from left to right, so "a" joins first and is the selection.
    std::vector<RecorderPtr> buttons = {Make("a"), Make("b"), Make("c")};
    m_changes->count = 0;
    // This drops the last handle to "a". That the button dies and the selection moves on shows
    // that the group doesn't keep its members alive.
    buttons.erase(buttons.begin());
    EXPECT_EQ(1, m_changes->count);
    AbstractRadioButton* selected = m_group->GetSelected();
    ASSERT_TRUE(selected);
    EXPECT_TRUE(selected == buttons[0].Get() || selected == buttons[1].Get());
    // The one entry is the new button's "selected": the dying button's override can no longer be
    // reached.
    EXPECT_EQ(1u, m_log.size());

    // The one left unselected goes without a change.
    const auto unselected =
        std::find_if(buttons.begin(), buttons.end(),
                     [&](const RecorderPtr& button) { return button.Get() != selected; });
    // Two buttons are left and one of them is selected, so the search finds the other.
    buttons.erase(unselected);
    EXPECT_EQ(1, m_changes->count);
    EXPECT_EQ(selected, m_group->GetSelected());

    buttons.clear();
    EXPECT_FALSE(m_group->GetSelected());
    // Going from the last button to no selection counts as a change too, which makes 2 with the
    // one above.
    EXPECT_EQ(2, m_changes->count);
}

class TabTest : public guitest::ButtonFixture
{
protected:
    // The index follows the order of the AddTab calls, and at() throws for a header that isn't
    // there. The reference points into the bar's list, so the callers copy the handle.
    static const ComponentPtr& Header(const TabbedPanel& panel, size_t index)
    {
        return panel.GetTabBar()->GetChildren().at(index);
    }
};

TEST_F(TabTest, AClickOnATabShowsItsPageAndLightsItsHeader)
{
    const util::SharedPtr<TabbedPanel> panel(new TabbedPanel);
    const ComponentPtr a = guitest::MakeComponent(Vec2(100, 30));
    const ComponentPtr b = guitest::MakeComponent(Vec2(20, 50));
    panel->AddTab("A", a);
    panel->AddTab("B", b);
    ASSERT_EQ(2u, panel->GetTabBar()->GetChildren().size());
    const ComponentPtr headerA = Header(*panel, 0), headerB = Header(*panel, 1);
    // The first tab added shows its page at once, and adding the second doesn't replace it.
    EXPECT_EQ(std::vector<ComponentPtr>{a}, panel->GetPageArea()->GetChildren());
    EXPECT_EQ(Vec4(1, 1, 1, 1), headerA->GetColor());
    EXPECT_EQ(Vec4(0.6f, 0.6f, 0.6f, 1), headerB->GetColor());

    // The cast to a reference throws when the header is no button, so the click can't be skipped
    // silently.
    dynamic_cast<gui::AbstractButton&>(*headerB).Click();
    EXPECT_EQ(std::vector<ComponentPtr>{b}, panel->GetPageArea()->GetChildren());
    EXPECT_EQ(Vec4(0.6f, 0.6f, 0.6f, 1), headerA->GetColor());
    EXPECT_EQ(Vec4(1, 1, 1, 1), headerB->GetColor());
    // A second click on the open tab keeps its page in place and doesn't close it.
    dynamic_cast<gui::AbstractButton&>(*headerB).Click();
    EXPECT_EQ(std::vector<ComponentPtr>{b}, panel->GetPageArea()->GetChildren());
}

TEST_F(TabTest, HeadersStand4ApartAndThePanelIsAsWideAsItsWiderPart)
{
    for (const math::real pageWidth : {10.0f, 300.0f})
    {
        const util::SharedPtr<TabbedPanel> panel(new TabbedPanel);
        panel->AddTab("A", guitest::MakeComponent(Vec2(pageWidth, 30)));
        panel->AddTab("BB", guitest::MakeComponent(Vec2(5, 5)));
        const ComponentPtr headerA = Header(*panel, 0), headerB = Header(*panel, 1);
        EXPECT_EQ(headerA->GetPosition().x + headerA->GetOuterSize().x + 4,
                  headerB->GetPosition().x)
            << pageWidth;

        const ComponentPtr& bar = panel->GetTabBar();
        // The right edge of the last header ends the row; the widths of the bar's two side borders
        // are added because the headers' positions don't include them.
        const math::real barWidth = headerB->GetPosition().x + headerB->GetOuterSize().x +
                                    bar->GetBorder()->GetLeft() + bar->GetBorder()->GetRight();
        EXPECT_EQ(std::max(barWidth, pageWidth), panel->GetSize().x) << pageWidth;
        // The height is the bar's plus the 30 of the open page "A".
        EXPECT_EQ(bar->GetOuterSize().y + 30, panel->GetSize().y) << pageWidth;
    }
}

} // namespace
