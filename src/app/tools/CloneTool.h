#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Drags a copy of the selection. Until its editing is built it only names itself.
class CloneTool : public Tool
{
public:
    util::String GetName() const override { return "clone"; }
};

using CloneToolPtr = util::SharedPtr<CloneTool>;

} // namespace app
