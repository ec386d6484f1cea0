#pragma once

#include "app/undo/Snapshot.h"
#include "physics/body/Geom.h"

namespace app
{

// Which shapes one body held: restoring gives them back to it, which joins shapes glued
// since apart and glues shapes separated since together again.
class BodyInfo : public Snapshot::RestoreHelper
{
public:
    explicit BodyInfo(physics::BodyPtr body);
    ~BodyInfo() override;

    void Restore() const override;

private:
    physics::GeomSet m_geoms;
    physics::BodyPtr m_body;
};

} // namespace app
