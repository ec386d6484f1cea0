#pragma once

#include "app/entities/Entity.h"
#include "math/OBB2D.h"
#include "physics/water/Particle.h"
#include "util/CallbackSet.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace script
{
class ReflectedSerializer;
}

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// A named set of entities and water particles. Every change of either set calls OnChange
// at once; a change that changes nothing calls nothing. The members are open: the scene,
// tools, windows and writers read and write the fields directly.
class Group : public util::Pointee
{
public:
    using ParticleSet = util::HashSet_Closed<physics::ParticlePtr>;

    explicit Group(const util::String& name = util::String());
    // Notifies once when the set brought any entity.
    explicit Group(const EntitySet& entities);
    explicit Group(EntityPtr entity);
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;
    ~Group() override;

    // Neither an entity nor a particle.
    bool IsEmpty() const { return m_entities.empty() && m_particles.empty(); }
    size_t EntityCount() const { return m_entities.size(); }

    // False, without notifying, for a member.
    bool Add(EntityPtr entity);
    void Remove(const EntityPtr& entity);
    void AddParticle(const physics::ParticlePtr& particle);
    void RemoveParticle(const physics::ParticlePtr& particle);
    // The other group's entities, then its particles, each kind notifying once when it
    // brought anything new. Whether anything was new.
    bool AddGroup(GroupPtr other);
    // Swaps every member that is a key of the map for its value, one step at a time.
    void RemapEntities(const EntityMap& replacements);
    void AddAll(const EntityMap& replacements) { RemapEntities(replacements); }
    // Drops the entities the scene no longer holds and the particles the simulation no
    // longer holds, one notification each.
    void Trim();
    // Marks the scene's selection as changed when this is the selection, then calls the
    // change callbacks.
    void OnChange();

    // True for an empty set.
    bool ContainsAll(const EntitySet& entities) const;
    // False for an empty set.
    bool ContainsAny(const EntitySet& entities) const;
    // At least one common entity, or else one common particle.
    bool SharesMembers(const GroupPtr& other) const;
    // In the set's order.
    std::vector<uint32_t> GetEntityIDs() const;
    // Of the members whose boxes are finite, particles widened by the water's radius; the
    // empty box without any.
    math::BoundingBox2 CalcAABB() const;
    // The smallest box of the members' characteristic points and the particles' positions.
    math::OBB2D CalcOBB() const;
    math::OBB2D GetPoints() const { return CalcOBB(); }
    // The translated name of what the group holds, for window titles.
    util::String GetDescription() const;
    // Named after this one with "_" appended, with the same flag and members.
    GroupPtr Copy() const;
    // A nameless group of what belongs to exactly one of the two.
    static GroupPtr SymmetricDifference(const GroupPtr& a, const GroupPtr& b);

    // Adds the members' energies to the sums, the attraction of every attracting shape of
    // the simulation on the members included.
    void CalculateEnergy(EnergyTotals& energy) const;
    // Puts the group's bounded shapes into the target body, taking the bodies they leave out
    // of the simulation. A shape glued to the world turns the target into the world body.
    // Whether anything changed.
    bool GlueGeoms(physics::BodyPtr& target);
    bool GlueToWorld();
    // The members' centre of mass; else the box's centre; else (+inf, +inf) for tracking,
    // which tells the camera there is nothing to follow, or the camera's pan.
    math::Vec2 CalcCenterByWeight(bool forTracking) const;
    // The point the joints that hold the group make it turn about, when they name one.
    std::optional<math::Vec2> CalcHingeCenter() const;
    // The joints' pivot, else the weighted centre.
    math::Vec2 CalcRotationCenter() const;
    // Mirrors the group left to right about the vertical line through its rotation centre.
    void Flip();

    // The name under "name", replacing an earlier one.
    void WriteName(script::ReflectedSerializer& serializer) const;
    // The record must hold "name"; without it the name stays.
    void ReadName(const script::ReflectedSerializer& serializer);

    util::String m_name;
    // Set for a group of the scene's content: saved, picked as a whole. Working copies of
    // windows and tools clear it.
    bool m_isUserGroup;
    EntitySet m_entities;
    ParticleSet m_particles;
    util::CallbackSet m_changeCallbacks;

private:
    bool AddMembersOf(const Group& other);
    // The key of the description: the first kind that every member entity is of.
    util::String GetKind() const;
};

} // namespace app
