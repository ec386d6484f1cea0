/*
 * Checks how components behave in a tree without drawing them: size limits, layout passes, child
 * order, transforms, hit tests, hover and event delivery. Most tests build a small tree, change
 * one thing and read the result back, often through a callback counter or a subclass that records
 * its calls. Children are also their parent's listeners, so child order, listener count and the
 * order of events are tested as related but separate matters. The pointer position belongs to the
 * shared input service, which the fixture resets after each test.
 */
#include "ComponentFixture.h"
#include "input/Events.h"
#include "math/Matrix3.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

using gui::Component;
using gui::ComponentPtr;
using guitest::InsetBorder;
using guitest::MakeComponent;
using guitest::Text;
using math::Vec2;

// Serves as the open side of a maximum: no finite size is cut by it.
const float kInf = std::numeric_limits<float>::infinity();
// Compares unequal to everything, itself included, so a plain "has it changed" test on it answers
// yes every time.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Counts its relayouts.
class RelayoutCounter : public Component
{
public:
    RelayoutCounter() : Component(gui::LayoutPtr()) {}

    void Relayout() override
    {
        // Counts first and then runs the real relayout, so a component of this type still lays out
        // as usual.
        ++relayouts;
        Component::Relayout();
    }

    int relayouts = 0;
};

// Writes its name into the shared log for every click it gets; the first marks it handled.
class ClickLogger : public Component
{
public:
    // The log is kept by reference, so it has to outlive the component; the tests declare it
    // before the components that write to it.
    ClickLogger(std::string name, std::vector<std::string>& log, bool take)
        : Component(gui::LayoutPtr()), m_name(std::move(name)), m_log(log), m_take(take)
    {
    }

    void OnClick(const input::ClickEvent& event) override
    {
        // Reads the flag before this logger may set it, so an entry tells what earlier receivers
        // did and not what this one does.
        m_log.push_back(m_name + (event.handled ? " handled" : ""));
        if (m_take)
            event.handled = true;
        // The base class passes the click on to the children. Because the entry is written before
        // this call, a parent appears in the log ahead of its own children.
        Component::OnClick(event);
    }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    bool m_take;
};

using ComponentTest = guitest::ComponentFixture;

TEST_F(ComponentTest, ANewComponentIsEmptyWithoutBorderAtPriority50)
{
    const ComponentPtr component = MakeComponent();
    EXPECT_EQ(Vec2(0, 0), component->GetPosition());
    EXPECT_EQ(Vec2(0, 0), component->GetSize());
    EXPECT_EQ(Vec2(0, 0), component->GetMinSize());
    EXPECT_EQ(Vec2(kInf, kInf), component->GetMaxSize());
    EXPECT_EQ(math::Vec4(1, 1, 1, 1), component->GetColor());
    EXPECT_FALSE(component->GetBorder());
    EXPECT_FALSE(component->GetLayout());
    EXPECT_EQ(50, component->GetPriority());
    EXPECT_FALSE(component->IsHovered());
    EXPECT_FALSE(component->IsFillParent());
    EXPECT_TRUE(component->IsPropagatingResize());
}

// Each row runs its steps on a new component and expects the size after the last.
TEST_F(ComponentTest, SizesKeepToTheMinimumAndTheMaximumCutsOnce)
{
    // Steps run in the order listed, which matters: the same minimum gives another result before a
    // size than after it.
    struct Step
    {
        enum Kind
        {
            Size,
            Min,
            Max
        } kind;
        Vec2 value;
    };
    struct Row
    {
        const char* name;
        std::vector<Step> steps;
        Vec2 expected;
    };
    // A new size is raised to the minimum, but a limit set later does not hold it for good. With
    // size (150, 40), setting the maximum (100, infinity) cuts the width to 100 once; the next
    // SetSize of (300, 40) then passes whole. A NaN side falls back to the minimum on that side
    // alone, so (NaN, 7) with the minimum (3, 4) gives (3, 7).
    const std::vector<Row> rows = {
        {"raised to the minimum", {{Step::Min, {10, 20}}, {Step::Size, {5, 5}}}, {10, 20}},
        {"a later minimum leaves the size",
         {{Step::Min, {10, 20}}, {Step::Size, {5, 5}}, {Step::Min, {30, 30}}},
         {10, 20}},
        {"the maximum cuts", {{Step::Size, {150, 40}}, {Step::Max, {100, kInf}}}, {100, 40}},
        {"a size after the maximum passes",
         {{Step::Size, {150, 40}}, {Step::Max, {100, kInf}}, {Step::Size, {300, 40}}},
         {300, 40}},
        {"a NaN side takes the minimum's", {{Step::Min, {3, 4}}, {Step::Size, {kNaN, 7}}}, {3, 7}},
        {"NaN on both sides", {{Step::Min, {3, 4}}, {Step::Size, {kNaN, kNaN}}}, {3, 4}},
    };
    for (const Row& row : rows)
    {
        const ComponentPtr component = MakeComponent();
        for (const Step& step : row.steps)
        {
            if (step.kind == Step::Size)
                component->SetSize(step.value);
            else if (step.kind == Step::Min)
                component->SetMinSize(step.value);
            else
                component->SetMaxSize(step.value);
        }
        EXPECT_EQ(row.expected, component->GetSize()) << row.name;
    }
}

// A NaN size inside a laid-out parent would relay out both without end.
TEST_F(ComponentTest, ANaNSizeInALaidOutColumnEndsAtTheMinimum)
{
    const ComponentPtr root = MakeComponent();
    const ComponentPtr column = MakeComponent(Vec2(0, 0), new gui::ListLayout(1, 0));
    root->AddChild(column);
    const ComponentPtr child = MakeComponent(Vec2(10, 10));
    column->AddChild(child);
    // A minimum other than zero gives the NaN size a definite value to fall back to.
    child->SetMinSize(Vec2(2, 3));
    guitest::Counter counter;
    child->GetResizeCallbacks().Add(counter.MakeCallback());
    child->SetSize(Vec2(kNaN, kNaN));
    EXPECT_FALSE(std::isnan(child->GetSize().x) || std::isnan(child->GetSize().y));
    EXPECT_FALSE(std::isnan(column->GetSize().x) || std::isnan(column->GetSize().y));
    // An upper bound is enough: the exact number of layout passes may vary, but a loop would run
    // far past it or never return.
    EXPECT_LT(counter.count, 5);
}

// The resize callbacks stand in for layout passes here, since a move to a new place fires them
// even though the size stays the same.
TEST_F(ComponentTest, MovingLaysOutOnlyWhenThePlaceChanges)
{
    const ComponentPtr component = MakeComponent(Vec2(10, 10));
    guitest::Counter counter;
    component->GetResizeCallbacks().Add(counter.MakeCallback());
    struct Row
    {
        Vec2 position;
        int resizes;
    };
    // The rows build on each other: each starts from the position the row before it left. The
    // second {5, 0} is no change and gives 0, while the second {NaN, 7} still gives 1, because NaN
    // never equals the stored NaN.
    const Row rows[] = {
        {{0, 0}, 0}, {{5, 0}, 1}, {{5, 0}, 0}, {{5, 7}, 1}, {{kNaN, 7}, 1}, {{kNaN, 7}, 1},
    };
    for (const Row& row : rows)
    {
        // The counter is never reset, so a row is judged by the difference it makes.
        const int before = counter.count;
        component->SetPosition(row.position);
        EXPECT_EQ(row.resizes, counter.count - before) << Text(row.position);
    }
}

TEST_F(ComponentTest, AddingAChildAgainMovesItToTheEnd)
{
    const ComponentPtr parent = MakeComponent();
    const ComponentPtr a = MakeComponent(), b = MakeComponent(), c = MakeComponent();
    for (const ComponentPtr& child : {a, b, c})
        parent->AddChild(child);
    parent->AddChild(a);
    EXPECT_EQ((gui::ComponentList{b, c, a}), parent->GetChildren());
    EXPECT_EQ(parent.Get(), a->GetParent().Get());
    // Still three after four calls of AddChild: adding a child again must not register it as a
    // listener twice, or it would receive events twice.
    EXPECT_EQ(3u, parent->GetListenerCount());

    // A new parent takes it from the old one.
    const ComponentPtr other = MakeComponent();
    other->AddChild(a);
    EXPECT_FALSE(parent->HasChild(a));
    EXPECT_TRUE(other->HasChild(a));
    EXPECT_EQ(2u, parent->GetListenerCount());
}

// Without a layout the children sort by priority once the panel is in a tree; a layout keeps
// them as added.
TEST_F(ComponentTest, ChildrenSortByPriorityOnlyWithoutALayout)
{
    for (const bool withLayout : {false, true})
    {
        const ComponentPtr root = MakeComponent();
        const ComponentPtr panel =
            MakeComponent(Vec2(0, 0), withLayout ? new gui::ListLayout(0, 0) : nullptr);
        std::vector<ComponentPtr> children;
        // The priority is set before the child is added, so the order has to come from the sort
        // and not from a later priority change.
        for (const int priority : {50, 60, 50})
        {
            children.push_back(MakeComponent(Vec2(5, 5)));
            children.back()->SetPriority(priority);
            panel->AddChild(children.back());
        }
        root->AddChild(panel);
        // Lower priorities come first and equal ones keep the order they were added in: 50, 60, 50
        // becomes the first, third and second child.
        const gui::ComponentList expected =
            withLayout ? gui::ComponentList{children[0], children[1], children[2]}
                       : gui::ComponentList{children[0], children[2], children[1]};
        EXPECT_EQ(expected, panel->GetChildren()) << "layout " << withLayout;

        // A later priority change sorts at once.
        children[0]->SetPriority(70);
        // With the first child now at 70 the order by priority is 50, 60, 70, which is the third,
        // second and first child.
        const gui::ComponentList changed =
            withLayout ? expected : gui::ComponentList{children[2], children[1], children[0]};
        EXPECT_EQ(changed, panel->GetChildren()) << "layout " << withLayout;
    }
}

TEST_F(ComponentTest, ReaddingDoesNotPileUpResortCallbacks)
{
    const ComponentPtr parent = MakeComponent();
    const ComponentPtr child = MakeComponent();
    parent->AddChild(child);
    // The count while the child is attached, including the callback the parent holds to sort
    // again. It is the baseline for the loop and for the check after the last removal.
    const size_t held = child->GetPriorityCallbacks().GetSize();
    for (int i = 0; i < 100; ++i)
    {
        parent->RemoveChild(child);
        parent->AddChild(child);
    }
    EXPECT_EQ(held, child->GetPriorityCallbacks().GetSize());
    parent->RemoveChild(child);
    // Removing the child takes exactly one callback away, so a child without a parent no longer
    // reaches back to the old one when its priority changes.
    EXPECT_EQ(held - 1, child->GetPriorityCallbacks().GetSize());
}

TEST_F(ComponentTest, RemovingANonChildChangesNothing)
{
    const util::SharedPtr<RelayoutCounter> parent(new RelayoutCounter);
    const ComponentPtr child = MakeComponent(Vec2(5, 5));
    parent->AddChild(child);
    const int before = parent->relayouts;
    // This component was never added, so neither the child list nor the layout may be touched.
    parent->RemoveChild(MakeComponent());
    EXPECT_EQ(before, parent->relayouts);
    EXPECT_EQ(gui::ComponentList{child}, parent->GetChildren());

    parent->RemoveChild(child);
    // A real removal lays out once, which also shows that the counter would have noticed a
    // relayout above.
    EXPECT_EQ(before + 1, parent->relayouts);
    EXPECT_FALSE(child->GetParent().Get());
    EXPECT_EQ(0u, parent->GetListenerCount());
}

// The former children outlive the call through the pointers held here, so their parent links have
// to be cleared along with the list.
TEST_F(ComponentTest, RemoveAllChildrenDetachesEachOne)
{
    const ComponentPtr parent = MakeComponent();
    const ComponentPtr a = MakeComponent(), b = MakeComponent();
    parent->AddChild(a);
    parent->AddChild(b);
    parent->RemoveAllChildren();
    EXPECT_TRUE(parent->GetChildren().empty());
    EXPECT_FALSE(a->GetParent().Get());
    EXPECT_FALSE(b->GetParent().Get());
}

TEST_F(ComponentTest, TheTransformRunsThroughEveryBorderedParent)
{
    const ComponentPtr root = MakeComponent(Vec2(100, 100));
    root->SetBorder(new InsetBorder(1, 9, 2, 9));
    root->SetPosition(Vec2(10, 20));
    const ComponentPtr child = MakeComponent(Vec2(50, 50));
    child->SetBorder(new InsetBorder(3, 9, 4, 9));
    root->AddChild(child);
    child->SetPosition(Vec2(5, 6));
    const ComponentPtr grandchild = MakeComponent(Vec2(10, 10));
    child->AddChild(grandchild);
    grandchild->SetPosition(Vec2(7, 8));

    // Each level takes off its position and then its left and top insets. The root gives 100 - 10
    // - 1 = 89 and 100 - 20 - 2 = 78, the child 89 - 5 - 3 = 81 and 78 - 6 - 4 = 68, the
    // grandchild 81 - 7 = 74 and 68 - 8 = 60. The right and bottom insets of 9 must not show up
    // anywhere.
    const Vec2 point(100, 100);
    EXPECT_EQ(Vec2(89, 78), math::TransformPointAffine(root->GetTransform(), point));
    EXPECT_EQ(Vec2(81, 68), math::TransformPointAffine(child->GetTransform(), point));
    EXPECT_EQ(Vec2(74, 60), math::TransformPointAffine(grandchild->GetTransform(), point));
}

TEST_F(ComponentTest, ADeadParentCountsAsTheIdentity)
{
    const ComponentPtr child = MakeComponent(Vec2(10, 10));
    {
        // The only pointer to the parent ends with this block. The child does not keep its parent
        // alive, so afterwards the offset of (30, 30) is gone and just the child's own (5, 6)
        // counts.
        const ComponentPtr parent = MakeComponent();
        parent->SetPosition(Vec2(30, 30));
        parent->AddChild(child);
        child->SetPosition(Vec2(5, 6));
    }
    EXPECT_FALSE(child->GetParent().Get());
    EXPECT_EQ(Vec2(-5, -6), math::TransformPointAffine(child->GetTransform(), Vec2(0, 0)));
}

TEST_F(ComponentTest, HitTestsSpanEitherWayAndIncludeTheEdges)
{
    const ComponentPtr normal = MakeComponent(Vec2(10, 5));
    const ComponentPtr negative = MakeComponent();
    // The minimum has to go down first; with the default of (0, 0) the negative size would be
    // raised to zero.
    negative->SetMinSize(Vec2(-10, -5));
    negative->SetSize(Vec2(-10, -5));
    ASSERT_EQ(Vec2(-10, -5), negative->GetSize());
    const ComponentPtr bordered = MakeComponent(Vec2(10, 5));
    bordered->SetBorder(new InsetBorder(1, 2, 3, 4));
    struct Row
    {
        // A reference to one of the pointers above, which live as long as the table.
        const ComponentPtr& component;
        Vec2 point;
        bool inside;
        bool insideWithBorder;
    };
    // Points of the bordered component count from the outer corner of its border. Its content
    // therefore starts at (1, 3), and with the border it ends at 1 + 10 + 2 = 13 and 3 + 5 + 4 =
    // 12. Both edges belong to it: (13, 12) is in, (13.5, 12) is out.
    const Row rows[] = {
        {normal, {0, 0}, true, true},       {normal, {10, 5}, true, true},
        {normal, {10.5f, 5}, false, false}, {negative, {-10, -5}, true, true},
        {negative, {-5, -2}, true, true},   {negative, {5, 2}, false, false},
        {bordered, {1, 3}, true, true},     {bordered, {0, 0}, false, true},
        {bordered, {13, 12}, false, true},  {bordered, {13.5f, 12}, false, false},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.inside, row.component->Contains(row.point)) << Text(row.point);
        EXPECT_EQ(row.insideWithBorder, row.component->ContainsWithBorder(row.point))
            << Text(row.point);
    }
}

// Both conditions are needed: the hover flag alone fails once the pointer leaves the square from
// 20 to 30, and the pointer alone fails before the flag is set.
TEST_F(ComponentTest, TheMouseIsOverOnlyAHoveredComponentItLiesIn)
{
    const ComponentPtr component = MakeComponent(Vec2(10, 10));
    component->SetPosition(Vec2(20, 20));
    MoveMouse(Vec2(25, 25));
    EXPECT_FALSE(component->IsMouseOver());
    component->SetHovered(true);
    EXPECT_TRUE(component->IsMouseOver());
    MoveMouse(Vec2(35, 25));
    EXPECT_FALSE(component->IsMouseOver());
}

// The fake clock is set in milliseconds and the hover time is in seconds, so 2500 reads as 2.5.
// Creation stamps the time too. Setting the same state again at 3000 keeps 2.5; the real change at
// 3000 moves it to 3.0.
TEST_F(ComponentTest, HoverChangesStampTheTime)
{
    testsupport::FakeClock clock(1000);
    const ComponentPtr component = MakeComponent();
    EXPECT_EQ(1.0, component->GetHoverChangeTime());
    clock.Set(2500);
    component->SetHovered(true);
    EXPECT_EQ(2.5, component->GetHoverChangeTime());
    clock.Set(3000);
    component->SetHovered(true);
    EXPECT_EQ(2.5, component->GetHoverChangeTime());
    component->SetHovered(false);
    EXPECT_EQ(3.0, component->GetHoverChangeTime());
}

TEST_F(ComponentTest, EveryChildGetsEveryEventInListenerOrder)
{
    std::vector<std::string> log;
    const ComponentPtr parent = MakeComponent();
    const ComponentPtr first(new ClickLogger("first", log, false));
    const ComponentPtr high(new ClickLogger("high", log, true));
    const ComponentPtr last(new ClickLogger("last", log, false));
    high->SetPriority(60);
    for (const ComponentPtr& child : {first, high, last})
        parent->AddChild(child);
    const ComponentPtr nested(new ClickLogger("nested", log, false));
    first->AddChild(nested);

    // The point lies outside every component, so delivery does not depend on a hit test.
    const input::ClickEvent click(Vec2(-100, -100), 329, 1);
    parent->OnClick(click);
    // Higher priorities hear the event first, and among equal ones the child added later does:
    // "high" at 60, then "last", then "first". The nested logger follows its parent. "high" marks
    // the click handled, yet the others still get it and merely see the flag.
    EXPECT_EQ((std::vector<std::string>{"high", "last handled", "first handled", "nested handled"}),
              log);
    EXPECT_TRUE(click.handled);
}

TEST_F(ComponentTest, AFillParentChildCoversItsParentWithoutBorder)
{
    const ComponentPtr parent = MakeComponent(Vec2(40, 30));
    const ComponentPtr child = MakeComponent(Vec2(5, 5));
    child->SetBorder(new InsetBorder(2, 2, 2, 2));
    parent->AddChild(child);
    child->SetPosition(Vec2(3, 3));
    // Takes over the parent's size at once and drops the child's own position and border, either
    // of which would shift it off the parent.
    child->SetFillParent(true);
    EXPECT_EQ(Vec2(40, 30), child->GetSize());
    EXPECT_EQ(Vec2(0, 0), child->GetPosition());
    EXPECT_FALSE(child->GetBorder());

    // The flag keeps working after it is set: a later resize of the parent carries over to the
    // child.
    parent->SetSize(Vec2(50, 60));
    EXPECT_EQ(Vec2(50, 60), child->GetSize());
}

TEST_F(ComponentTest, BringToFrontAsksTheParent)
{
    // Ends the request at this component and counts it, so the test sees that the child passed it
    // on instead of acting itself.
    struct Front : Component
    {
        Front() : Component(gui::LayoutPtr()) {}
        void BringToFront() override { ++asked; }
        int asked = 0;
    };
    const util::SharedPtr<Front> parent(new Front);
    const ComponentPtr child = MakeComponent();
    parent->AddChild(child);
    child->BringToFront();
    EXPECT_EQ(1, parent->asked);
    // Without a parent there is nobody to ask, and the call must simply return.
    MakeComponent()->BringToFront();
}

} // namespace
