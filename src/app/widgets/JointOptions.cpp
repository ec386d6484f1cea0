/*
 * Gathers the attributes of one kind of entity from a group and lays them out as a page of sliders
 * and checkboxes. Each page maker walks the group once, picks its kind by a dynamic cast and fills
 * parallel attribute lists, one entry per entity in each. An empty list afterwards means a null
 * component; otherwise each control is handed a whole list. The shell's level decides which of the
 * rows appear.
 */
#include "app/widgets/JointOptions.h"

#include "app/base/Language.h"
#include "app/base/Shell.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Group.h"
#include "app/widgets/ContextMenuActions.h"
#include "app/widgets/ControlMakers.h"
#include "app/widgets/GroupCheckboxes.h"
#include "app/widgets/InputSelectors.h"
#include "gui/Layout.h"
#include "gui/components/Button.h"
#include "gui/components/LabeledSlider.h"
#include "script/TypedAttributes.h"

#include <cmath>
#include <limits>

namespace app
{

namespace
{

using BoolAttribList = gui::MultiAttribCheckbox::AttribList;

// Serves as the seed of the length search, as the value of a hinge limit that is not set, and as
// the top end of some sliders.
const double kInfinity = std::numeric_limits<double>::infinity();
const math::real kSpacing = 4;

gui::ComponentPtr MakePage()
{
    return gui::ComponentPtr(
        new gui::Component(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, kSpacing))));
}

// The range is in the attribute's own unit, and displayScale only converts for display: the motor
// speed's 0.0104719757 to 62.831854 rad/s, times 9.5492964, reads as 0.1 to 600 rpm. An end left
// out is nullopt, which differs from an end of 0.
void AddSlider(const gui::ComponentPtr& page, const char* key, double min, double max,
               const FloatAttribList& attribs, bool logarithmic, const char* unit = "",
               std::optional<double> lowEnd = std::nullopt,
               std::optional<double> highEnd = std::nullopt, double displayScale = 1)
{
    SetSliderUnit(
        *MakeMultiAttribSlider(page, key, min, max, attribs, logarithmic, lowEnd, highEnd), unit,
        displayScale);
}

void AddCheckbox(const gui::ComponentPtr& page, const char* key, const BoolAttribList& attribs)
{
    MakeDependantCheckbox(page, key, attribs, gui::CheckboxPtr());
}

} // namespace

gui::ComponentPtr MakeSpringOptions(const GroupPtr& group)
{
    FloatAttribList strengths, dampings, lengths;
    // The seeds are crossed so that the first finite length replaces both. With no finite length
    // they stay infinite and the range check below falls back to the default.
    double shortest = kInfinity, longest = -kInfinity;
    for (const EntityPtr& entity : group->m_entities)
        if (const auto* spring = dynamic_cast<const SpringEntity*>(entity.Get()))
        {
            strengths.push_back(spring->GetStrengthFactorAttrib());
            dampings.push_back(spring->GetDampingFactorAttrib());
            lengths.push_back(spring->GetLengthAttrib());
            // An unconnected spring's length is NaN, which min and max would pass on or
            // drop by argument order.
            const double length = lengths.back()->Get();
            if (std::isfinite(length))
            {
                shortest = std::min(shortest, length);
                longest = std::max(longest, length);
            }
        }
    // The lists grow together, so testing one answers for all three.
    if (strengths.empty())
        return gui::ComponentPtr();

    // The range reaches a factor of ten past the lengths present: springs of 0.5 and 2 m give 0.05
    // to 20 m.
    double lower = shortest / 10, upper = longest * 10;
    // A logarithmic slider needs a positive minimum: a spring of length 0 gets the default
    // range too.
    if (!std::isfinite(lower) || !std::isfinite(upper) || !(lower < upper) || !(lower > 0))
    {
        lower = 0.1;
        upper = 10;
    }

    const gui::ComponentPtr page = MakePage();
    AddSlider(page, "SpringStrength", 0.001, 1, strengths, true);
    AddSlider(page, "SpringDamping", 0, 2, dampings, false);
    // The level hides only the row; the strength and damping sliders are there at every level.
    if (GetShell().GetLevel() >= 2)
        AddSlider(page, "SpringLength", lower, upper, lengths, true, " m");
    return page;
}

gui::ComponentPtr MakeHingeOptions(const GroupPtr& group)
{
    BoolAttribList motors, reversed, brakes;
    FloatAttribList speeds, torques, impulses, distances;
    HingeEntitySet hinges;
    bool breakable = false;
    for (const EntityPtr& entity : group->m_entities)
        if (const HingeEntityPtr hinge = util::SharedPtrDynamicCast<HingeEntity>(entity))
        {
            motors.push_back(hinge->m_motor.GetPtr());
            reversed.push_back(hinge->m_ccw.GetPtr());
            speeds.push_back(hinge->m_motorSpeed.GetPtr());
            torques.push_back(hinge->m_motorTorque.GetPtr());
            brakes.push_back(hinge->m_autoBrake.GetPtr());
            impulses.push_back(hinge->m_impulseLimit.GetPtr());
            distances.push_back(hinge->m_distanceLimit.GetPtr());
            // The set holds shared pointers, which is why this loop casts to one instead of to a
            // raw pointer as the other makers do.
            hinges.insert(hinge);
            // One hinge with either limit below infinity is enough, and it stays true for the rest
            // of the loop.
            breakable = breakable || impulses.back()->Get() != kInfinity ||
                        distances.back()->Get() != kInfinity;
        }
    if (motors.empty())
        return gui::ComponentPtr();

    const int level = GetShell().GetLevel();
    const gui::ComponentPtr page = MakePage();
    AddCheckbox(page, "HingeMotor", motors);
    AddCheckbox(page, "HingeReversed", reversed);
    if (level >= 3)
        AddCheckbox(page, "MotorAutoBrake", brakes);
    // Stored in radians per second, shown and typed in revolutions per minute.
    AddSlider(page, "MotorSpeed", 0.0104719757, 62.831854, speeds, true, " rpm", 0.0, std::nullopt,
              9.5492964);
    // A logarithmic range can reach neither 0 nor infinity, so both are given as separate ends
    // outside 0.1 to 100000.
    AddSlider(page, "MotorStrength", 0.1, 100000, torques, true, " Nm", 0.0, kInfinity);
    // Below level 3 the row still appears when some hinge has a limit, so that an existing impulse
    // limit can be seen and changed.
    if (level >= 3 || breakable)
        AddSlider(page, "HingeBreakeImpulse", 0.01, 1000, impulses, true, " Ns", 0.0, kInfinity);
    // The selector copies the set and so keeps the hinges alive; its rows point straight at the
    // chords inside them.
    if (level >= 3)
        page->AddChild(gui::ComponentPtr(new HingeControllerSelector(hinges)));
    return page;
}

gui::ComponentPtr MakePenOptions(const GroupPtr& group)
{
    FloatAttribList lives, sizes;
    for (const EntityPtr& entity : group->m_entities)
        if (const auto* tracer = dynamic_cast<const TracerEntity*>(entity.Get()))
        {
            lives.push_back(tracer->m_fadeTime.GetPtr());
            sizes.push_back(tracer->m_size.GetPtr());
        }
    if (lives.empty())
        return gui::ComponentPtr();

    const gui::ComponentPtr page = MakePage();
    AddSlider(page, "TracerLife", 0.1, 600, lives, true, " s", 0.0);
    AddSlider(page, "TracerScale", 0.01, 5, sizes, true);
    // The click hands over the group, not the tracers found above, so it clears whichever tracers
    // the group holds at that moment.
    page->AddChild(
        gui::ComponentPtr(new gui::Button(Language::GetInstance()->Translate("TracerClearTrail"),
                                          MakeCallback(&ClearTracerTrails, group))));
    return page;
}

void ClearTracerTrails(GroupPtr group)
{
    // Entities of other kinds fail the cast and are left alone.
    for (const EntityPtr& entity : group->m_entities)
        if (auto* tracer = dynamic_cast<TracerEntity*>(entity.Get()))
            tracer->m_trail.clear();
}

gui::ComponentPtr MakeLaserPenOptions(const GroupPtr& group)
{
    FloatAttribList fades, velocities, sizes;
    BoolAttribList bodies;
    for (const EntityPtr& entity : group->m_entities)
        if (const auto* pen = dynamic_cast<const LaserPenEntity*>(entity.Get()))
        {
            fades.push_back(pen->m_fadeDist.GetPtr());
            velocities.push_back(pen->m_velocity.GetPtr());
            sizes.push_back(pen->m_size.GetPtr());
            bodies.push_back(pen->m_showLaserBody.GetPtr());
        }
    if (fades.empty())
        return gui::ComponentPtr();

    const int level = GetShell().GetLevel();
    const gui::ComponentPtr page = MakePage();
    AddSlider(page, "LaserPenFadeDistance", 1, 1000, fades, true, " m");
    // The low end equals the range's minimum, so only the top goes beyond the range, from 100000
    // m/s to infinity.
    if (level >= 3)
        AddSlider(page, "LaserPenVelocity", 1, 100000, velocities, true, " m/s", 1.0, kInfinity);
    AddSlider(page, "LaserPenScale", 0.01, 5, sizes, true);
    if (level >= 2)
        AddCheckbox(page, "ShowLaserBody", bodies);
    return page;
}

} // namespace app
