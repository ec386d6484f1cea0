/*
 * Reads a hook's shape and local point at capture and hangs the same hook there again.
 */
#include "app/undo/HookInfo.h"

#include "logging/Log.h"

namespace app
{

HookInfo::HookInfo(HookEntityPtr hook)
    : m_hook(hook), m_hookGeom(hook->GetGeom()), m_hookPoint(hook->GetLocalPos())
{
    if (!m_hookGeom)
        logging::Log(logging::LOG_WARNING, "Bad hook in Snapshot");
}

HookInfo::~HookInfo() = default;

void HookInfo::Restore() const
{
    // A hook captured without a shape is left as it is.
    if (m_hookGeom)
        m_hook->SetGeom(m_hookGeom, m_hookPoint);
}

} // namespace app
