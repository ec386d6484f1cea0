#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Lays a chain of links along a stroke. Until its editing is built it only names itself.
class ChainTool : public Tool
{
public:
    util::String GetName() const override { return "chain"; }
    bool AllowsSelect() const override { return false; }
};

using ChainToolPtr = util::SharedPtr<ChainTool>;

} // namespace app
