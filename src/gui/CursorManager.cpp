/*
 * Keeps the cursor textures that objects have asked for, in the order of their first request, and
 * answers with the last one. Requests hold plain owner pointers, so each is paired with a watch
 * registered at its owner; withdrawal, the owner's death and the manager's destructor each undo
 * that pair.
 */
#include "gui/CursorManager.h"

#include <algorithm>

namespace gui
{

namespace
{

template <class List> auto FindOwner(List& requests, const util::Pointee* owner)
{
    return std::find_if(requests.begin(), requests.end(),
                        [owner](const CursorManager::CursorRequest& request)
                        { return request.owner == owner; });
}

} // namespace

CursorManager::CursorManager() = default;

// The owners would otherwise report their deaths to a manager that is gone.
CursorManager::~CursorManager()
{
    for (const CursorRequest& request : m_requests)
        request.owner->RemoveObserver(request.watch.get());
}

void CursorManager::SetCursor(util::Pointee* owner, const rendering::TextureProxy& texture)
{
    const auto found = FindOwner(m_requests, owner);
    if (found != m_requests.end())
    {
        found->texture = texture;
        return;
    }
    m_requests.push_back(CursorRequest{owner, texture, std::make_unique<OwnerWatch>(*this)});
    // The watch has its own heap allocation, so the address given to the owner stays valid when
    // the vector moves its requests.
    owner->AddObserver(m_requests.back().watch.get());
}

void CursorManager::RemoveCursor(util::Pointee* owner)
{
    const auto found = FindOwner(m_requests, owner);
    if (found == m_requests.end())
        return;
    // Must come before the erase, which destroys the watch that the owner still refers to.
    owner->RemoveObserver(found->watch.get());
    m_requests.erase(found);
}

// The dying owner has already let go of the request's watch.
void CursorManager::OnPointeeDeath(util::Pointee* dying)
{
    const auto found = FindOwner(m_requests, dying);
    if (found != m_requests.end())
        m_requests.erase(found);
}

rendering::TextureProxy CursorManager::GetCurrentCursor() const
{
    if (m_requests.empty() || !rendering::UsableTexture(m_requests.back().texture))
        return rendering::TextureProxy();
    return m_requests.back().texture;
}

} // namespace gui
