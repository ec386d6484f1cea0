#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Scales the selection by its handles. Until its editing is built it only names itself.
class ScaleTool : public Tool
{
public:
    util::String GetName() const override { return "scale"; }
    bool AllowsSelect() const override { return false; }
};

using ScaleToolPtr = util::SharedPtr<ScaleTool>;

} // namespace app
