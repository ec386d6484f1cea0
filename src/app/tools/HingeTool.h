#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Pins the shapes under a click together with a hinge. Until its editing is built it only names
// itself.
class HingeTool : public Tool
{
public:
    util::String GetName() const override { return "hinge"; }
};

using HingeToolPtr = util::SharedPtr<HingeTool>;

} // namespace app
