#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Moves the selection rigidly by a drag. Until its editing is built it only names itself.
class MoveTool : public Tool
{
public:
    util::String GetName() const override { return "move"; }
    bool AllowsSelect() const override { return false; }
};

using MoveToolPtr = util::SharedPtr<MoveTool>;

} // namespace app
