#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Draws a freehand outline into a new shape. Until its editing is built it only names itself.
class SketchTool : public Tool
{
public:
    util::String GetName() const override { return "sketch"; }
};

using SketchToolPtr = util::SharedPtr<SketchTool>;

} // namespace app
