#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Cuts shapes along a stroke. Until its editing is built it only names itself.
class CutTool : public Tool
{
public:
    util::String GetName() const override { return "cut"; }
};

using CutToolPtr = util::SharedPtr<CutTool>;

} // namespace app
