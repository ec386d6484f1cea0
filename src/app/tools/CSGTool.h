#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Applies a shape to the scene with a boolean operation. Until its editing is built it only names
// itself.
class CSGTool : public Tool
{
public:
    util::String GetName() const override { return "csg"; }
};

using CSGToolPtr = util::SharedPtr<CSGTool>;

} // namespace app
