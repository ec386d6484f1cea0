/*
 * Sums the physical quantities of a group and writes them as lines of text. Each update starts a
 * fresh Totals, adds the shapes and hinges of the entity set copied at construction and then the
 * group's present particles, and formats the sums into the labels. The tables of line kinds,
 * values and labels share one index, which ties a number to its name and unit. Nothing is carried
 * over from one update to the next.
 */
#include "app/widgets/EntityInfo.h"

#include "app/base/Language.h"
#include "app/entities/BodyMass.h"
#include "app/entities/EnergyTotals.h"
#include "app/entities/FiniteGeomEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/scene/Group.h"
#include "app/widgets/Tooltip.h"
#include "gui/Layout.h"
#include "gui/components/Label.h"
#include "physics/body/Geom.h"
#include "physics/constraint/Hinge.h"
#include "physics/water/Particle.h"
#include "util/LexCast.h"

#include <cmath>

namespace app
{

namespace
{

const math::Vec4 kWhite(1, 1, 1, 1);

// The key names both the line's translation and its tooltip. The unit brings its own leading space
// and is appended untranslated.
struct LineKind
{
    const char* key;
    const char* unit;
};

// The area's unit ends in the single byte of the superscript two, which the font sheets draw.
const LineKind kLines[EntityInfo::kLineCount] = {
    {"EntInfoArea", " m\xB2"},   {"EntInfoMass", " kg"},
    {"EntInfoTorque", " Nm"},    {"EntInfoMaxHingeImpulse", " Ns"},
    {"EntInfoVelocity", " m/s"}, {"EntInfoAngVel", " rad/s"},
    {"EntInfoMomentum", " Ns"},  {"EntInfoAngularMomentum", " Js"},
    {"EntInfoEnergy", " J"},
};

// The sums of one update, all in single precision.
struct Totals
{
    math::real area = 0;
    // Infinite as soon as one member is held in place.
    math::real shownMass = 0;
    // Magnitudes are added, so two motors turning against each other do not cancel out.
    math::real torque = 0;
    math::real maxImpulse = 0;
    // Of the members that can move.
    math::real mass = 0;
    math::real inertia = 0;
    math::Vec2 momentum = math::Vec2(0, 0);
    // Moment of inertia times angular velocity.
    math::real spin = 0;
    // About the world origin.
    math::real angularMomentum = 0;
};

// m (p x v): the angular momentum of a moving point mass about the origin.
math::real OrbitalMomentum(math::real mass, const physics::AbstractBody& body)
{
    // A mass of 2 at (3, 0) moving at (0, 4) gives 2 * (3 * 4 - 0 * 0) = 24; motion straight away
    // from the origin gives 0.
    return mass * (body.m_pos.x * body.m_vel.y - body.m_pos.y * body.m_vel.x);
}

// A shape whose mass is not finite counts only towards the area and the shown mass. In the other
// sums it would turn momentum and velocity into infinity or NaN.
void AddShape(Totals& totals, const physics::Geom& geom)
{
    const math::real m = MassOf(geom);
    if (math::IsFinite(m))
    {
        const math::real inertia = InertiaOf(geom);
        totals.mass += m;
        totals.inertia += inertia;
        totals.momentum.x += m * geom.m_vel.x;
        totals.momentum.y += m * geom.m_vel.y;
        totals.spin += inertia * geom.m_angVel;
        // The orbital part plus the spin about the shape's own centre. The spin is also summed
        // alone above, because the mean angular velocity must not contain the orbital part.
        totals.angularMomentum += OrbitalMomentum(m, geom) + inertia * geom.m_angVel;
    }
    totals.area += geom.Area();
    totals.shownMass += m;
}

// A NaN impulse compares false and leaves the largest as it was.
void AddHinge(Totals& totals, const physics::Hinge& hinge)
{
    // A hinge with its motor off adds no torque, but its impulse still competes for the maximum.
    if (hinge.m_motor)
        totals.torque += std::fabs(hinge.m_motorTorque);
    const math::Vec2& impulse = hinge.m_accImpulse;
    const math::real length = std::sqrt(impulse.x * impulse.x + impulse.y * impulse.y);
    if (length > totals.maxImpulse)
        totals.maxImpulse = length;
}

// Particles have no spin of their own: nothing to the inertia and its sum.
void AddParticle(Totals& totals, const physics::Particle& particle)
{
    const math::real m = MassOf(particle);
    totals.shownMass += m;
    if (math::IsFinite(m))
    {
        totals.mass += m;
        totals.momentum.x += m * particle.m_vel.x;
        totals.momentum.y += m * particle.m_vel.y;
        totals.angularMomentum += OrbitalMomentum(m, particle);
    }
    totals.area += particle.m_area;
}

// Asked of the group as it is now, unlike the other entity sums, which use the set remembered at
// construction.
math::real EnergyOf(const Group& group)
{
    EnergyTotals energy = {};
    group.CalculateEnergy(energy);
    return math::real(energy.linear + energy.rotational + energy.potential + energy.attraction +
                      energy.spring);
}

util::String VectorText(const math::Vec2& vector)
{
    return "[x=" + EntityInfo::FormatValue(vector.x, true) +
           ", y=" + EntityInfo::FormatValue(vector.y, true) + "]";
}

} // namespace

EntityInfo::EntityInfo(const GroupPtr& group)
    : Component(gui::LayoutPtr()), m_group(group), m_entities(group->m_entities)
{
    for (gui::LabelPtr& line : m_lines)
        line = gui::LabelPtr(new gui::Label(util::String(), kWhite));
    // Gives the lines their first texts before the layout below. The labels must exist by now,
    // since Update writes to every one of them.
    Update(0);
    SetLayout(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0)));
    DoLayout();
    for (size_t i = 0; i < kLineCount; ++i)
        SetTranslatedTooltip(*m_lines[i], kLines[i].key);
    for (const gui::LabelPtr& line : m_lines)
        AddChild(line);
}

EntityInfo::~EntityInfo() = default;

void EntityInfo::Update(math::real dt)
{
    Component::Update(dt);
    Totals totals;
    for (const EntityPtr& entity : m_entities)
    {
        // Entities that are neither shapes nor hinges add nothing to these totals.
        if (const auto* shape = dynamic_cast<const FiniteGeomEntity*>(entity.Get()))
            AddShape(totals, *shape->GetGeom());
        if (const auto* joint = dynamic_cast<const HingeEntity*>(entity.Get()))
            if (joint->m_hinge)
                AddHinge(totals, *joint->m_hinge);
    }
    for (const physics::ParticlePtr& particle : m_group->m_particles)
        AddParticle(totals, *particle);
    const math::real energy = EnergyOf(*m_group);

    // Zero over zero for water alone: its angular velocity shows as NaN.
    math::Vec2 velocity(0, 0);
    math::real angularVelocity = 0;
    // With nothing movable both velocities stay 0 instead of dividing by zero; the finite test
    // covers a sum that has overflowed.
    if (totals.mass > 0 && math::IsFinite(totals.mass))
    {
        // The mean weighted by mass: 1 kg at 4 m/s beside 3 kg at rest has momentum 4 and mass 4,
        // so it shows 1 m/s. The angular velocity is weighted by moment of inertia in the same
        // way.
        velocity = totals.momentum / totals.mass;
        angularVelocity = totals.spin / totals.inertia;
    }

    // The order must match kLines, or a value would appear under another line's name and unit.
    const util::String values[kLineCount] = {
        FormatValue(totals.area, false),
        FormatValue(totals.shownMass, false),
        FormatValue(totals.torque, false),
        FormatValue(totals.maxImpulse, false),
        VectorText(velocity),
        FormatValue(angularVelocity, true),
        VectorText(totals.momentum),
        FormatValue(totals.angularMomentum, true),
        FormatValue(energy, false),
    };
    const Language& language = *Language::GetInstance();
    for (size_t i = 0; i < kLineCount; ++i)
        m_lines[i]->SetText(language.Translate(kLines[i].key) + ": " + values[i] + kLines[i].unit);
}

// With the flag, 12.3456 becomes "+12.346" and -12.5 becomes "-12.5"; without it the plus is left
// out. Negative infinity gives "-inf".
util::String EntityInfo::FormatValue(math::real value, bool withSign)
{
    util::String digits;
    if (!math::IsFinite(value))
        digits = std::isnan(value) ? "NaN" : "inf";
    else if (std::fabs(double(value)) < 0.001)
        digits = "0";
    else
        digits = util::ToStringWithPrecision(double(std::fabs(value)), 5);
    // Testing the text rather than the value also catches small negative numbers, so -0.0005 shows
    // no minus. The space stands where the other signed values have their sign.
    if (digits == "0")
        return withSign ? " " + digits : digits;
    if (value < 0)
        return "-" + digits;
    return withSign ? "+" + digits : digits;
}

} // namespace app
