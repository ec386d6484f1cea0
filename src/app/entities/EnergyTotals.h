#pragma once

#include "physics/BodyEnergy.h"

namespace app
{

// The running sums a group's energy read-out hands to its members: the body energies that
// physics::AddBodyEnergy adds to, then the attraction and the spring potential.
struct EnergyTotals : physics::BodyEnergy
{
    double attraction;
    double spring;
};

} // namespace app
