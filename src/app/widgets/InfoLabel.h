#pragma once

#include "gui/components/TextBox.h"

namespace app
{

// The body of the simulation information window: the simulation's status text in the fixed
// font, never edited.
class InfoLabel : public gui::TextBox
{
public:
    InfoLabel();
    ~InfoLabel() override;

    void Update(math::real dt) override;

    // The status as the label shows it: without the line breaks it ends in.
    static util::String ShownText(util::String status);
};

} // namespace app
