#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Draws a spring between two points. Until its editing is built it only names itself.
class SpringTool : public Tool
{
public:
    util::String GetName() const override { return "spring"; }
    bool AllowsSelect() const override { return false; }
};

using SpringToolPtr = util::SharedPtr<SpringTool>;

} // namespace app
