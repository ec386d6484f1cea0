#pragma once

#include "app/entities/GeomEntity.h"
#include "geom/Poly.h"
#include "physics/StepListener.h"

namespace input
{
class DirInput;
}

namespace app
{

class Group;
class FiniteGeomEntity;

using FiniteGeomEntityPtr = util::SharedPtr<FiniteGeomEntity>;
using GroupPtr = util::SharedPtr<Group>;

// A geometry entity with a bounded shape: boxes, circles and polygons. It adds mass settings,
// a direction controller that pushes the shape every step, its energy, its outline in the
// world and turning it into water.
class FiniteGeomEntity : public GeomEntity
{
public:
    // Pushes the entity's shape towards the controller's direction after every step.
    class ControllerForceAdder : public physics::StepListener
    {
    public:
        explicit ControllerForceAdder(FiniteGeomEntity* entity);
        ~ControllerForceAdder() override;

        void OnStep(int stage, math::real stepLength) override;

    private:
        util::WeakPtr<FiniteGeomEntity> m_entity;
    };

    explicit FiniteGeomEntity(const physics::GeomPtr& geom);
    // Takes its step listener out of the simulation.
    ~FiniteGeomEntity() override;

    // The geometry's keys, then the controller, "vel" and "angvel".
    void Serialize(script::ReflectedSerializer& serializer) const override;
    // The controller (none without the key), the mass from the density and the velocities.
    void Deserialize(const script::ReflectedSerializer& serializer) override;
    void AddToSimulation() override;
    void RemoveFromSimulation() override;
    void AddEnergy(EnergyTotals& energy) const override;
    // Also the other's direction source, the same object.
    void CopyProperties(const Entity* other) override;
    unsigned Similarity(const Entity* other) const override;

    // The outline in world coordinates.
    void GetWorldSurfaces(geom::SurfaceList& out) const;
    // Water particle positions on a hexagonal lattice inside the shape, each at least one
    // particle radius deep; the shape's position when none fits.
    virtual math::Vec2List MakeParticles() const;

    // Removes the entity from the scene and puts water where it was, into the group if any.
    static void LiquifyEntity(const FiniteGeomEntityPtr& entity, const GroupPtr& group);
    static void LiquifyEntity(const FiniteGeomEntityPtr& entity);
    // The undoable menu action: the group's shapes become water, which is then selected.
    static void Liquify(GroupPtr group);

    // The controller's direction source; null for none. Shared between copies.
    util::SharedPtr<input::DirInput> m_forceController;

private:
    void ApplyControllerForce(math::real stepLength);
    void TakeStepListenerOut();

    script::AttribHandle<float> m_density;
    script::AttribHandle<float> m_airFrictionMult;
    script::AttribHandle<float> m_controllerAcc;
    script::AttribHandle<bool> m_controllerReverseXY;
    script::AttribHandle<bool> m_controllerInvertX;
    script::AttribHandle<bool> m_controllerInvertY;
    util::SharedPtr<ControllerForceAdder> m_controllerForceAdder;
};

} // namespace app
