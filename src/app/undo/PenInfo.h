#pragma once

#include "app/entities/TracerEntity.h"
#include "app/undo/Snapshot.h"

namespace app
{

// A copy of a tracer's trail, which the tracer's later recording cannot change.
class PenInfo : public Snapshot::RestoreHelper
{
public:
    explicit PenInfo(util::SharedPtr<TracerEntity> tracer);
    ~PenInfo() override;

    void Restore() const override;

private:
    util::SharedPtr<TracerEntity> m_tracer;
    TracerEntity::Trail m_trail;
};

} // namespace app
