#pragma once

#include "gui/Component.h"

namespace app
{

// The editor of the collision-layer filter; an empty panel until its controls are built.
class LayerFilterWidget : public gui::Component
{
public:
    LayerFilterWidget();
    ~LayerFilterWidget() override;
};

} // namespace app
