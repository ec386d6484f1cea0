/*
 * Opens a removal batch on construction and closes it on destruction, so the calls stay paired on
 * an early return or exception too.
 */
#include "physics/RemovalBatch.h"

#include "logging/Log.h"
#include "physics/Simulation.h"

#include <exception>

namespace physics
{

RemovalBatch::RemovalBatch(Simulation& simulation) : m_simulation(simulation)
{
    m_simulation.BeginRemovals();
}

RemovalBatch::~RemovalBatch()
{
    // Destructors are noexcept by default, so an exception leaving this one would end the program.
    try
    {
        m_simulation.EndRemovals();
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_ERROR,
                     util::String("Exception caught when removing from the simulation: ") +
                         e.what());
    }
}

} // namespace physics
