#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Draws a polygon from a stroke. Until its editing is built it only names itself.
class PolyTool : public Tool
{
public:
    util::String GetName() const override { return "polygon"; }
};

using PolyToolPtr = util::SharedPtr<PolyTool>;

} // namespace app
