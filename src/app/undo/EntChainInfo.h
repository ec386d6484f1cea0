#pragma once

#include "app/undo/Snapshot.h"

#include <cstdint>

namespace app
{

// An entity's place among its chain's links; -1 where the chain did not list it, which
// fails the restore of this record alone.
class EntChainInfo : public Snapshot::RestoreHelper
{
public:
    // The entity must be a chain link.
    explicit EntChainInfo(EntityPtr entity);
    ~EntChainInfo() override;

    // The chain grows to hold the place when later links went.
    void Restore() const override;

private:
    EntityPtr m_chainEntity;
    ChainPtr m_chain;
    int32_t m_chainIndex;
};

} // namespace app
