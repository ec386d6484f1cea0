/*
 * Supplies neutral defaults: the three factors start at 1, the error at 0, and hooks a derived
 * class leaves alone do nothing.
 */
#include "physics/constraint/Constraint.h"

namespace physics
{

Constraint::Constraint()
    : m_positionCorrectionFactor(1), m_warmStartFactor(1), m_error(0), m_relaxation(1)
{
}

Constraint::~Constraint() = default;

void Constraint::SolveStiff() {}

void Constraint::SolveExit() {}

void Constraint::Activate() {}

void Constraint::Deactivate() {}

Contact* Constraint::AsContact()
{
    return nullptr;
}

bool Constraint::IsGood() const
{
    return true;
}

} // namespace physics
