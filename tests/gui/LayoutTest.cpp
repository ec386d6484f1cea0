/*
 * Checks where layouts put the children of a container and what size the container ends up with.
 * Most tests build a container with a layout, add children of known size and compare exact
 * positions and sizes; adding or removing a child, resizing the container or an explicit call sets
 * the layout off. The main table covers the list, border and grid layouts, and the tests after it
 * take up borders, removal, excluded children, empty containers and a refused column count.
 */
#include "ComponentFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

using gui::ComponentPtr;
using gui::LayoutPtr;
using guitest::MakeComponent;
using guitest::Text;
using math::Vec2;

using LayoutTest = guitest::ComponentFixture;

// Each row adds children of the given sizes to a container of the given start size, then,
// when the row says so, resizes the container; it expects where the children end up.
TEST_F(LayoutTest, TheLayoutsPlaceTheChildrenAsTheExamplesSay)
{
    struct Row
    {
        const char* name;
        LayoutPtr layout;
        Vec2 start;
        std::vector<Vec2> children;
        // Set for the filling rows, whose effect shows once the container has a width other than
        // that of its content. It is applied after the children are in.
        std::optional<Vec2> resize;
        std::vector<Vec2> positions;
        std::vector<Vec2> sizes;
        // The final size: for most rows the result of the layout, for the resized ones the size
        // that was set and has to be kept.
        Vec2 container;
    };
    // With a gap of 4 the second child starts at 10 + 4 = 14 and the row is 14 + 20 = 34 wide. The
    // lower child moves down by 8 - 5 = 3 at the bottom, or half of that when centred. A filling
    // list gives the last child the rest, 100 - 10 = 90, or 15 at width 25, less than its own 20.
    // The border row gives it to the first: 100 - 20 - 30 - 2 * 4 = 42. In the grid the first
    // column is as wide as its widest child, 15, so the second starts at 15 + 4 = 19.
    const std::vector<Row> rows = {
        {"row, stretched across",
         new gui::ListLayout(0, 4),
         {0, 0},
         {{10, 5}, {20, 8}},
         std::nullopt,
         {{0, 0}, {14, 0}},
         {{10, 8}, {20, 8}},
         {34, 8}},
        {"row keeping the heights",
         new gui::ListLayout(2, 4),
         {0, 0},
         {{10, 5}, {20, 8}},
         std::nullopt,
         {{0, 0}, {14, 0}},
         {{10, 5}, {20, 8}},
         {34, 8}},
        {"row aligned to the bottom",
         new gui::ListLayout(6, 4),
         {0, 0},
         {{10, 5}, {20, 8}},
         std::nullopt,
         {{0, 3}, {14, 0}},
         {{10, 5}, {20, 8}},
         {34, 8}},
        {"row centred",
         new gui::ListLayout(0xa, 4),
         {0, 0},
         {{10, 5}, {20, 8}},
         std::nullopt,
         {{0, 1.5f}, {14, 0}},
         {{10, 5}, {20, 8}},
         {34, 8}},
        {"column 100 wide",
         new gui::ListLayout(1, 0),
         {100, 0},
         {{10, 5}, {20, 8}},
         std::nullopt,
         {{0, 0}, {0, 5}},
         {{100, 5}, {100, 8}},
         {100, 13}},
        {"column fitting its content",
         new gui::ListLayout(0x11, 0),
         {100, 0},
         {{10, 5}, {20, 8}},
         std::nullopt,
         {{0, 0}, {0, 5}},
         {{20, 5}, {20, 8}},
         {20, 13}},
        {"row filling 100",
         new gui::ListLayout(0x20, 0),
         {0, 0},
         {{10, 5}, {20, 5}},
         Vec2(100, 5),
         {{0, 0}, {10, 0}},
         {{10, 5}, {90, 5}},
         {100, 5}},
        {"row filling 25",
         new gui::ListLayout(0x20, 0),
         {0, 0},
         {{10, 5}, {20, 5}},
         Vec2(25, 5),
         {{0, 0}, {10, 0}},
         {{10, 5}, {15, 5}},
         {25, 5}},
        {"border row filling 100",
         new gui::BorderLayout(0x20, 4),
         {0, 0},
         {{10, 5}, {20, 5}, {30, 5}},
         Vec2(100, 5),
         {{0, 0}, {46, 0}, {70, 0}},
         {{42, 5}, {20, 5}, {30, 5}},
         {100, 5}},
        {"grid of two columns",
         new gui::GridLayout(2, 4, 1),
         {0, 0},
         {{10, 5}, {20, 6}, {15, 7}},
         std::nullopt,
         {{0, 0}, {19, 0}, {0, 7}},
         {{15, 6}, {20, 6}, {15, 7}},
         {35, 13}},
    };
    for (const Row& row : rows)
    {
        const ComponentPtr container = MakeComponent(row.start, row.layout);
        std::vector<ComponentPtr> children;
        for (const Vec2& size : row.children)
        {
            children.push_back(MakeComponent(size));
            container->AddChild(children.back());
        }
        // The grid lays out only then: it does not grow the container per child.
        container->ValidateLayout();
        if (row.resize)
            container->SetSize(*row.resize);
        for (size_t i = 0; i < children.size(); ++i)
        {
            EXPECT_EQ(row.positions[i], children[i]->GetPosition())
                << row.name << ", child " << i << " at " << Text(children[i]->GetPosition());
            EXPECT_EQ(row.sizes[i], children[i]->GetSize())
                << row.name << ", child " << i << " sized " << Text(children[i]->GetSize());
        }
        EXPECT_EQ(row.container, container->GetSize())
            << row.name << ": " << Text(container->GetSize());
        // Should a layout switch this flag off while it sizes the children, it has to be on again
        // afterwards.
        for (const ComponentPtr& child : children)
            EXPECT_TRUE(child->IsPropagatingResize()) << row.name;
    }
}

TEST_F(LayoutTest, BordersCountInTheOuterSizes)
{
    const ComponentPtr row = MakeComponent(Vec2(0, 0), new gui::ListLayout(0, 0));
    const ComponentPtr framed = MakeComponent(Vec2(10, 5));
    framed->SetBorder(new guitest::InsetBorder(1, 2, 3, 4));
    // The new border takes effect on the child before the row measures it.
    framed->OnResize();
    row->AddChild(framed);
    row->AddChild(MakeComponent(Vec2(6, 20)));
    // The border adds 1 + 2 = 3 across and 3 + 4 = 7 down. The second child therefore starts at 10
    // + 3 = 13, and stretching the framed child to the row's height of 20 leaves 20 - 7 = 13 for
    // its inner height.
    EXPECT_EQ(Vec2(13, 0), row->GetChildren()[1]->GetPosition());
    EXPECT_EQ(Vec2(10, 13), framed->GetSize());
    EXPECT_EQ(Vec2(19, 20), row->GetSize());
}

TEST_F(LayoutTest, ARemovalShrinksTheRowByTheChildFirst)
{
    const ComponentPtr row = MakeComponent(Vec2(0, 0), new gui::ListLayout(0, 2));
    const ComponentPtr a = MakeComponent(Vec2(10, 5)), b = MakeComponent(Vec2(20, 5)),
                       c = MakeComponent(Vec2(20, 5));
    for (const ComponentPtr& child : {a, b, c})
        row->AddChild(child);
    // The three widths and two gaps: 10 + 2 + 20 + 2 + 20 = 54.
    ASSERT_EQ(54, row->GetSize().x);
    std::vector<float> widths;
    // Notes the row's width at each resize callback, so that the test sees the first width on the
    // way and not just the last.
    struct Recorder : util::Pointee
    {
        const ComponentPtr* row;
        std::vector<float>* widths;
        void Record() { widths->push_back((*row)->GetSize().x); }
    } recorder;
    recorder.row = &row;
    recorder.widths = &widths;
    // Registered after the children are in, so the list holds widths from the removal alone.
    row->GetResizeCallbacks().Add(util::MakeCallback(&Recorder::Record, &recorder));
    row->RemoveChild(b);
    ASSERT_FALSE(widths.empty());
    // The removal takes off the child's own width, 54 - 20 = 34, without the gap. The layout then
    // moves c to 10 + 2 = 12 and leaves the width at 34.
    EXPECT_EQ(34, widths.front());
    EXPECT_EQ(34, row->GetSize().x);
    EXPECT_EQ(Vec2(12, 0), c->GetPosition());
}

TEST_F(LayoutTest, AnExcludedChildIsNeitherMeasuredNorMoved)
{
    const ComponentPtr row = MakeComponent(Vec2(0, 0), new gui::ListLayout(0, 0));
    const ComponentPtr excluded = MakeComponent(Vec2(50, 50));
    // Set before the child is added, as adding it already lays the row out.
    excluded->SetExcludeFromLayout(true);
    row->AddChild(MakeComponent(Vec2(10, 5)));
    row->AddChild(excluded);
    // The next AddChild() lays the row out again and would move the child from here if it were not
    // excluded.
    excluded->SetPosition(Vec2(7, 7));
    row->AddChild(MakeComponent(Vec2(20, 5)));
    EXPECT_EQ(Vec2(7, 7), excluded->GetPosition());
    EXPECT_EQ(Vec2(50, 50), excluded->GetSize());
    // Width 10 + 20 and height 5: the excluded 50 by 50 counts in neither. The child after it
    // starts at 10, as if there were nothing between.
    EXPECT_EQ(Vec2(30, 5), row->GetSize());
    EXPECT_EQ(Vec2(10, 0), row->GetChildren()[2]->GetPosition());
}

TEST_F(LayoutTest, AnEmptyFittingListShrinksToNothingAndOthersKeepTheirSize)
{
    struct Row
    {
        const char* name;
        LayoutPtr layout;
        Vec2 expected;
    };
    const Row rows[] = {
        {"fitting list", new gui::ListLayout(0x10, 0), {0, 0}},
        {"plain list", new gui::ListLayout(0, 0), {30, 40}},
        {"border layout", new gui::BorderLayout(0x10, 0), {30, 40}},
        {"grid", new gui::GridLayout(2, 0, 0), {30, 40}},
    };
    for (const Row& row : rows)
    {
        const ComponentPtr container = MakeComponent(Vec2(30, 40), row.layout);
        // Called directly, because without children no addition sets a layout off.
        container->DoLayout();
        EXPECT_EQ(row.expected, container->GetSize()) << row.name;
    }
}

TEST_F(LayoutTest, AGridNeedsAColumn)
{
    try
    {
        gui::GridLayout(0, 0, 0);
        ADD_FAILURE() << "no exception";
    }
    catch (const BadCoderException& e)
    {
        // The message quotes the failed condition, so an exception thrown for another reason does
        // not pass.
        EXPECT_NE(std::string::npos, std::string(e.what()).find("\"columns > 0\"")) << e.what();
    }
}

TEST_F(LayoutTest, SetListLayoutLaysTheChildrenOutInARowAtOnce)
{
    const ComponentPtr panel = MakeComponent();
    const ComponentPtr a = MakeComponent(Vec2(10, 5)), b = MakeComponent(Vec2(20, 8));
    panel->AddChild(a);
    panel->AddChild(b);
    // The children were added before the list layout was set, so this call alone has to place
    // them; no ValidateLayout() follows. With no gap b starts at 10, and a is stretched from 5 to
    // the row's height of 8.
    panel->SetListLayout(0);
    EXPECT_EQ(Vec2(10, 0), b->GetPosition());
    EXPECT_EQ(Vec2(10, 8), a->GetSize());
    EXPECT_EQ(Vec2(30, 8), panel->GetSize());
}

} // namespace
