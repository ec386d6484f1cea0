#include "app/undo/EntChainInfo.h"

#include "app/scene/Chain.h"
#include "util/Assert.h"

#include <cstddef>

namespace app
{

EntChainInfo::EntChainInfo(EntityPtr entity)
    : m_chainEntity(entity), m_chain(entity->m_chain), m_chainIndex(m_chain->IndexOf(entity))
{
}

EntChainInfo::~EntChainInfo() = default;

// -1 read as a place is far beyond the chain's bound, which refuses it.
void EntChainInfo::Restore() const
{
    if (m_chain)
        m_chain->AddEntity(size_t(m_chainIndex), m_chainEntity);
}

} // namespace app
