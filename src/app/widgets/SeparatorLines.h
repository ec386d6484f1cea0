#pragma once

#include "gui/Component.h"

namespace app
{

// Thin translucent rules between groups of controls: a band 2 units thick, centred across the
// component and as long as it, in the colour in force at 40 % of its opacity. The container's
// layout sets the length.
class HorizontalLine : public gui::Component
{
public:
    // 1 wide, 8 high.
    HorizontalLine();
    ~HorizontalLine() override;

    void DrawComp() override;
};

class VerticalLine : public gui::Component
{
public:
    // 8 wide, 1 high.
    VerticalLine();
    ~VerticalLine() override;

    void DrawComp() override;
};

} // namespace app
