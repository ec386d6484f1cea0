/*
 * Keeps a set of entities in step with the physics simulation: an entity enters the set before it
 * joins the simulation and leaves the set before it leaves the simulation, and a null or repeated
 * request changes nothing.
 */
#include "app/Scene.h"

#include "app/App.h"
#include "app/Group.h"
#include "physics/Simulation.h"

namespace app
{

Scene::Scene()
    : Reflected("unnamed", util::WeakPtr<script::ClassObject>()), m_selectionChanged(false)
{
    SetReflectedName("Scene");
    m_selection = GroupPtr(new Group("selected"));
    Clear();
    ReleaseAtExit();
}

Scene::~Scene() = default;

void Scene::Clear()
{
    // The entities are not told to leave one by one; the simulation is emptied whole instead.
    m_entitySet.clear();
    physics::Simulation::GetInstance()->Clear();
    App::GetInstance();
}

void Scene::AddEntity(EntityPtr entity)
{
    if (!entity || HasEntity(entity))
        return;
    m_entitySet.insert(entity);
    entity->AddToSimulation();
}

void Scene::RemoveEntity(EntityPtr entity)
{
    if (!HasEntity(entity))
        return;
    m_entitySet.erase(entity);
    entity->RemoveFromSimulation();
}

bool Scene::HasEntity(EntityPtr entity) const
{
    return entity && m_entitySet.find(entity) != m_entitySet.end();
}

} // namespace app
