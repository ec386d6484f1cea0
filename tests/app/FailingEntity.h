#pragma once

#include "SceneFixture.h"

#include <stdexcept>

namespace apptest
{

// A recording entity that counts its updates and fails where a test tells it to: with a
// standard error, or with a value of no exception type where foreign is set.
class FailingEntity : public RecordingEntity
{
public:
    enum Failure
    {
        NONE,
        ADD,
        REMOVE,
        IS_ALIVE,
        UPDATE,
    };

    void AddToSimulation() override
    {
        RecordingEntity::AddToSimulation();
        FailAt(ADD);
    }
    void RemoveFromSimulation() override
    {
        RecordingEntity::RemoveFromSimulation();
        FailAt(REMOVE);
    }
    bool IsAlive() const override
    {
        FailAt(IS_ALIVE);
        return alive;
    }
    void Update(math::real timeStep) override
    {
        ++updates;
        lastTimeStep = timeStep;
        FailAt(UPDATE);
    }

    Failure failure = NONE;
    bool foreign = false;
    bool alive = true;
    int updates = 0;
    math::real lastTimeStep = 0;

private:
    void FailAt(Failure at) const
    {
        if (failure != at)
            return;
        if (foreign)
            throw 7;
        throw std::runtime_error("entity failed");
    }
};

using FailingEntityPtr = util::SharedPtr<FailingEntity>;

inline FailingEntityPtr MakeFailing(FailingEntity::Failure failure = FailingEntity::NONE)
{
    const FailingEntityPtr entity(new FailingEntity);
    entity->failure = failure;
    return entity;
}

} // namespace apptest
