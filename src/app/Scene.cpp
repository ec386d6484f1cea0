#include "app/Scene.h"

#include "app/App.h"
#include "physics/Simulation.h"

namespace app
{

Scene::Scene() : Reflected("unnamed", util::WeakPtr<script::ClassObject>())
{
    SetReflectedName("Scene");
    Clear();
    ReleaseAtExit();
}

Scene::~Scene() = default;

void Scene::Clear()
{
    physics::Simulation::GetInstance()->Clear();
    App::GetInstance();
}

} // namespace app
