#pragma once

#include "app/scene/Scene.h"

#include <vector>

namespace apptest
{

// The scene's entities of the kind, in drawing order.
template <class T> std::vector<util::SharedPtr<T>> SceneEntitiesOf(const app::Scene& scene)
{
    std::vector<util::SharedPtr<T>> found;
    for (const app::EntityPtr& entity : scene.m_entityList)
        if (const auto typed = util::SharedPtrDynamicCast<T>(entity))
            found.push_back(typed);
    return found;
}

} // namespace apptest
