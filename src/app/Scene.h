#pragma once

#include "script/Reflected.h"
#include "util/Singleton.h"

namespace app
{

// "Scene": the one scene. Until it holds entities, clearing it empties the simulation and
// makes the application object that a clear reaches.
class Scene : public script::Reflected, public util::Singleton<Scene>
{
public:
    // Starts cleared.
    Scene();
    ~Scene() override;

    void Clear();
};

} // namespace app
