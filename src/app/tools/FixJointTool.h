#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Welds the shapes under a click together. Until its editing is built it only names itself.
class FixJointTool : public Tool
{
public:
    util::String GetName() const override { return "tool_fixjoint"; }
};

using FixJointToolPtr = util::SharedPtr<FixJointTool>;

} // namespace app
