#pragma once

#include "app/tools/Tool.h"

namespace app
{

// Drags the view: the world follows the pointer. It has no hot key; the application makes it
// the override tool of a drag on empty space and pans two-button and middle-button drags
// through it.
class PanTool : public Tool
{
public:
    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    // Only a right-button drag ends the pan: the application's two-button and middle-button
    // panning hands over each step as a left-button drag of its own.
    void OnDragEnd(const input::DragEvent& event) override;
    util::String GetName() const override { return "pan"; }
};

using PanToolPtr = util::SharedPtr<PanTool>;

} // namespace app
