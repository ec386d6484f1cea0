#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Draws an infinite plane. Until its editing is built it only names itself.
class PlaneTool : public Tool
{
public:
    util::String GetName() const override { return "plane"; }
};

using PlaneToolPtr = util::SharedPtr<PlaneTool>;

} // namespace app
