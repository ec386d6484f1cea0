#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Draws a box between two corners. Until its editing is built it only names itself.
class BoxTool : public Tool
{
public:
    util::String GetName() const override { return "box"; }
};

using BoxToolPtr = util::SharedPtr<BoxTool>;

} // namespace app
