#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Turns the selection about a centre by a drag. Until its editing is built it only names itself.
class RotateTool : public Tool
{
public:
    util::String GetName() const override { return "rotate"; }
    bool AllowsSelect() const override { return false; }
};

using RotateToolPtr = util::SharedPtr<RotateTool>;

} // namespace app
