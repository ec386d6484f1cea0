#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Draws a gear wheel. Until its editing is built it only names itself.
class GearTool : public Tool
{
public:
    util::String GetName() const override { return "gears"; }
};

using GearToolPtr = util::SharedPtr<GearTool>;

} // namespace app
