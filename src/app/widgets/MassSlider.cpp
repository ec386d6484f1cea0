#include "app/widgets/MassSlider.h"

#include "app/entities/FiniteGeomEntity.h"
#include "math/Math.h"
#include "physics/body/Geom.h"
#include "script/TypedAttributes.h"
#include "util/ScopedFlag.h"

#include <cmath>

namespace app
{

namespace
{

const double kMinMass = 0.001;
const double kMaxMass = 1000;

} // namespace

MassSlider::MassSlider(const util::SharedPtr<FiniteGeomEntity>& entity)
    : gui::Slider(kMinMass, kMaxMass), m_entity(entity),
      m_density(util::SharedPtrDynamicCast<script::TAttrib<float>>(entity->FindVariable("density")))
{
    m_density->AddCallback(util::MakeCallback(&MassSlider::UpdateValue, this));
    UpdateValue();
}

MassSlider::~MassSlider() = default;

void MassSlider::UpdateValue()
{
    const physics::Geom& geom = *m_entity->GetGeom();
    const util::ScopedFlag showing(m_showingMass);
    SetValue(geom.m_static ? double(math::REAL_INFINITY) : double(geom.m_mass));
}

// The mass shown after the write can differ from this one in its last digits; showing it
// writes nothing, so the exchange ends there.
void MassSlider::OnValueChanged()
{
    gui::Slider::OnValueChanged();
    if (m_showingMass)
        return;
    const float mass = float(GetValue());
    if (!std::isfinite(mass) || !(mass > 0))
        return;
    // A shape without area would get an infinite density and a mass of 0 x infinity.
    const float density = mass / m_entity->GetGeom()->Area();
    if (!std::isfinite(density))
        return;
    if (density != m_density->Get())
        m_density->Set(density);
}

} // namespace app
