#pragma once

#include "app/entities/HookEntity.h"
#include "app/undo/Snapshot.h"

namespace app
{

// The shape a hook hung on and its point there; nothing for a hook that hung on nothing.
class HookInfo : public Snapshot::RestoreHelper
{
public:
    // Warns of a hook without a shape; the record is kept all the same.
    explicit HookInfo(HookEntityPtr hook);
    ~HookInfo() override;

    // Keeps the hook's world angle.
    void Restore() const override;

private:
    HookEntityPtr m_hook;
    physics::GeomPtr m_hookGeom;
    math::Vec2 m_hookPoint;
};

} // namespace app
