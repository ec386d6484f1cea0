#pragma once

#include "app/tools/Tool.h"

namespace app
{

class JointEntity;
using JointEntityPtr = util::SharedPtr<JointEntity>;

// Welds the shapes under a single click into one body with a fixed joint at the click point.
class FixJointTool : public Tool
{
public:
    // A standard failure is a warning and leaves the click to the application.
    void OnClick(const input::ClickEvent& event) override;
    util::String GetName() const override { return "tool_fixjoint"; }

protected:
    // A new fixed joint of the size; tests put in one of their own.
    virtual JointEntityPtr MakeJoint(math::real size) const;
};

using FixJointToolPtr = util::SharedPtr<FixJointTool>;

} // namespace app
