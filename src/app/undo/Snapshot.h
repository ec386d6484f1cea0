#pragma once

#include "app/entities/Entity.h"
#include "math/Matrix3.h"
#include "script/Objects.h"
#include "util/ClassTracker.h"
#include "util/Pointee.h"
#include "util/VectorPOD.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace script
{
class ReflectedSerializer;
using ReflectedSerializerPtr = util::SharedPtr<ReflectedSerializer>;
} // namespace script

namespace app
{

// The editable world at one moment, taken before an edit so that the edit can be undone:
// the very entity objects of the scene with their attribute records, the links that
// attributes cannot carry (shared bodies, joint and hook ends, trails, chain places), the
// water, the time, the view, the role groups, the filter, and a code block for the named
// groups, the windows bound to groups and the settings. Restoring puts the same objects
// back, so references held elsewhere stay valid.
class Snapshot : public util::Pointee, public util::ClassTracker<Snapshot>
{
public:
    // One link of the world that a restore puts back, after the attributes.
    class RestoreHelper : public util::Pointee
    {
    public:
        ~RestoreHelper() override;
        virtual void Restore() const = 0;
    };
    using RestoreHelperPtr = util::SharedPtr<RestoreHelper>;
    using EntityState = std::pair<EntityPtr, script::ReflectedSerializerPtr>;

    // Captures the present world; changes nothing but the file version it brings up to date.
    Snapshot();
    ~Snapshot() override;

    // Makes the world equal to the captured one; the snapshot itself stays as it is, so it
    // can be restored any number of times.
    void Restore();

    // An estimate from what it holds, made once when taken: the records of the entities (a
    // value they share with other snapshots counts in each), the links, the water, the code.
    size_t GetByteSize() const { return m_byteSize; }

    static size_t CountLive() { return size_t(util::ClassTracker<Snapshot>::GetCount()); }

    const EntityList& GetEntities() const { return m_entities; }
    const std::vector<RestoreHelperPtr>& GetRestoreHelpers() const { return m_restoreHelpers; }
    const std::vector<EntityState>& GetEntityStates() const { return m_entityStates; }
    const script::CodeBlockPtr& GetCode() const { return m_code; }

private:
    void CaptureGroups();
    void CaptureWater();
    void CaptureBodies();
    void CaptureEntities();
    void CaptureLinks(const EntityPtr& entity);
    void CaptureCode();
    size_t EstimateBytes() const;

    static void ClearWorld();
    void AddToScene(const EntityPtr& entity) const;
    void RestoreWater() const;
    void RestoreFilter() const;
    void RunCode() const;
    static void CopyFileInfoToScene();

    EntityList m_entities;
    std::vector<RestoreHelperPtr> m_restoreHelpers;
    std::vector<EntityState> m_entityStates;
    util::VectorPOD<math::Vec2> m_particlePositions;
    util::VectorPOD<math::Vec2> m_particleVelocities;
    EntitySet m_selected;
    EntitySet m_tracked;
    EntitySet m_gravity;
    double m_simTime;
    math::Mat3 m_guiToWorld;
    int m_filterMask;
    bool m_filterRest;
    script::CodeBlockPtr m_code;
    size_t m_byteSize;
};

using SnapshotPtr = util::SharedPtr<Snapshot>;

} // namespace app
