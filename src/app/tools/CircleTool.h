#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Draws a circle from its centre. Until its editing is built it only names itself.
class CircleTool : public Tool
{
public:
    util::String GetName() const override { return "circle"; }
};

using CircleToolPtr = util::SharedPtr<CircleTool>;

} // namespace app
