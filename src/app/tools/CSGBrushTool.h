#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Adds or removes material along a brush stroke. Until its editing is built it only names itself.
class CSGBrushTool : public Tool
{
public:
    util::String GetName() const override { return "brush"; }
    bool AllowsSelect() const override { return false; }
};

using CSGBrushToolPtr = util::SharedPtr<CSGBrushTool>;

} // namespace app
