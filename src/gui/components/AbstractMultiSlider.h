#pragma once

#include "gui/components/Slider.h"
#include "util/VectorPOD.h"

namespace gui
{

// A slider that stands for several values at once; it shows NaN while they disagree.
class AbstractMultiSlider : public Slider
{
public:
    using Slider::Slider;

    virtual util::VectorPOD<double> GetValues() const = 0;
};

} // namespace gui
