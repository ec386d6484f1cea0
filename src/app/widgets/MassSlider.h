#pragma once

#include "gui/components/Slider.h"

namespace script
{
template <class T> class TAttrib;
}

namespace app
{

class FiniteGeomEntity;

// The mass of one shape, 0.001 to 1000 kg: the entity keeps a density, so a mass set here is
// written as mass / area into "density", and every change of "density" shows the mass the
// shape then has (+infinity, the knob at the right end, for a static shape).
class MassSlider : public gui::Slider
{
public:
    explicit MassSlider(const util::SharedPtr<FiniteGeomEntity>& entity);
    ~MassSlider() override;

    void UpdateValue();
    // A mass that is no number, not above 0, or that gives no finite density writes nothing.
    void OnValueChanged() override;

private:
    util::SharedPtr<FiniteGeomEntity> m_entity;
    util::SharedPtr<script::TAttrib<float>> m_density;
    // Set while the slider shows the shape's mass: mass / area need not give the stored
    // density back in single precision, and writing it would change the density unasked.
    bool m_showingMass = false;
};

using MassSliderPtr = util::SharedPtr<MassSlider>;

} // namespace app
