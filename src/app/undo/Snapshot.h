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

class SnapshotSharing;

// The editable world at one moment, taken before an edit so that the edit can be undone:
// the very entity objects of the scene with their attribute records, the links that
// attributes cannot carry (shared bodies, joint and hook ends, trails, chain places), the
// water, the time, the view, the role groups, the filter, and a code block for the named
// groups, the windows bound to groups and the settings. Restoring puts the same objects
// back, so references held elsewhere stay valid. Records that came out the same as in the
// snapshot taken before are that snapshot's own: a history costs what its edits changed.
// Records never change once made; snapshots live on the main thread only.
class Snapshot : public util::Pointee, public util::ClassTracker<Snapshot>
{
public:
    // One link of the world that a restore puts back, after the attributes.
    class RestoreHelper : public util::Pointee
    {
    public:
        ~RestoreHelper() override;
        virtual void Restore() const = 0;
        // The object whose link it restores.
        virtual const util::Pointee* GetSubject() const = 0;
        // True while a record taken now would hold the same, so that a later snapshot can
        // hold this one instead.
        virtual bool IsCurrent() const = 0;
    };
    using RestoreHelperPtr = util::SharedPtr<RestoreHelper>;
    using EntityState = std::pair<EntityPtr, script::ReflectedSerializerPtr>;

    // Captures the present world; changes nothing but the file version it brings up to date.
    Snapshot();
    ~Snapshot() override;

    // Makes the world equal to the captured one; the snapshot itself stays as it is, so it
    // can be restored any number of times.
    void Restore();

    // An estimate of what it holds: the records of the entities and the links, each record
    // that other snapshots hold too in equal parts, the water, the code.
    size_t GetByteSize() const;

    static size_t CountLive() { return size_t(util::ClassTracker<Snapshot>::GetCount()); }

    const EntityList& GetEntities() const { return m_entities; }
    const std::vector<RestoreHelperPtr>& GetRestoreHelpers() const { return m_restoreHelpers; }
    const std::vector<EntityState>& GetEntityStates() const { return m_entityStates; }
    const script::CodeBlockPtr& GetCode() const { return m_code; }

private:
    void CaptureGroups();
    void CaptureWater();
    void CaptureBodies(SnapshotSharing& sharing);
    void CaptureEntities(SnapshotSharing& sharing);
    void CaptureLinks(const EntityPtr& entity, SnapshotSharing& sharing);
    void CaptureCode();
    template <class Info, class Subject>
    void AddLink(const Subject& subject, SnapshotSharing& sharing);
    size_t EstimateOwnBytes() const;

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
    // The estimate of each record of m_entityStates, and of the parts that are its alone.
    util::VectorPOD<size_t> m_recordBytes;
    size_t m_ownBytes;

    // The newest snapshot alive, from which the next one shares.
    static Snapshot* s_latest;
};

using SnapshotPtr = util::SharedPtr<Snapshot>;

} // namespace app
