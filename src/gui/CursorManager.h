#pragma once

#include "rendering/TextureManager.h"
#include "util/Pointee.h"
#include "util/Singleton.h"

#include <memory>
#include <vector>

namespace gui
{

// The cursor requests of the objects that want a pointer of their own: the newest owner's
// request wins, and a request goes when its owner withdraws it or dies. The manager observes
// the owners instead of keeping them alive.
class CursorManager : public util::Pointee,
                      public util::PointeeObserver,
                      public util::Singleton<CursorManager>
{
public:
    // An observer stands in one owner's list only: each request has one of its own, which
    // hands the owner's death to the manager.
    class OwnerWatch : public util::PointeeObserver
    {
    public:
        explicit OwnerWatch(CursorManager& manager) : m_manager(manager) {}
        void OnPointeeDeath(util::Pointee* dying) override { m_manager.OnPointeeDeath(dying); }

    private:
        CursorManager& m_manager;
    };

    struct CursorRequest
    {
        util::Pointee* owner;
        rendering::TextureProxy texture;
        std::unique_ptr<OwnerWatch> watch;
    };

    CursorManager();
    ~CursorManager() override;

    // An owner that asked before keeps its place in the list with the new texture.
    void SetCursor(util::Pointee* owner, const rendering::TextureProxy& texture);
    void RemoveCursor(util::Pointee* owner);
    void OnPointeeDeath(util::Pointee* dying) override;

    // The newest request's texture when it is usable; empty otherwise, also when an earlier
    // request's would be.
    rendering::TextureProxy GetCurrentCursor() const;
    const std::vector<CursorRequest>& GetRequests() const { return m_requests; }

private:
    std::vector<CursorRequest> m_requests;
};

} // namespace gui
