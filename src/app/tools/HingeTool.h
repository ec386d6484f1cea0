#pragma once

#include "app/tools/Tool.h"

namespace app
{

class JointEntity;
using JointEntityPtr = util::SharedPtr<JointEntity>;

// Pins the shapes under a single click together with a hinge at the click point.
class HingeTool : public Tool
{
public:
    // A failure is a warning and leaves the click to the application.
    void OnClick(const input::ClickEvent& event) override;
    util::String GetName() const override { return "hinge"; }

protected:
    // A new hinge of the size; tests put in one of their own.
    virtual JointEntityPtr MakeJoint(math::real size) const;
};

using HingeToolPtr = util::SharedPtr<HingeTool>;

} // namespace app
