/*
 * Makes four singletons reachable by name from scripts for the length of one scope. The
 * constructor publishes those whose name the root scope lacks and keeps a list of them. The
 * destructor removes just the listed names, so an inner instance leaves an outer one's variables
 * in place.
 */
#pragma once

#include "app/App.h"
#include "app/base/FileInfo.h"
#include "app/scene/Scene.h"
#include "physics/Simulation.h"
#include "script/Parser.h"

#include <vector>

namespace apptest
{

// The objects that scene text names, published as start-up publishes them while this
// lives; what was published before stays. The file information's texts are emptied after.
class PublishedSceneObjects
{
public:
    PublishedSceneObjects()
    {
        PublishOnce("Sim", physics::Simulation::GetInstance());
        PublishOnce("Scene", app::Scene::GetInstance());
        PublishOnce("App", app::App::GetInstance());
        PublishOnce("FileInfo", app::FileInfo::GetInstance());
    }
    PublishedSceneObjects(const PublishedSceneObjects&) = delete;
    PublishedSceneObjects& operator=(const PublishedSceneObjects&) = delete;
    ~PublishedSceneObjects()
    {
        const script::ReflectedPtr root = script::Parser::GetInstance()->GetRootScope();
        for (const util::String& name : m_published)
            root->RemoveVariable(name);
        app::FileInfo& info = *app::FileInfo::GetInstance();
        for (script::AttribHandle<util::String>* text :
             {&info.m_title, &info.m_author, &info.m_description})
            (*text)->Set(util::String());
    }

private:
    template <class T> void PublishOnce(const char* name, T* object)
    {
        const script::ReflectedPtr root = script::Parser::GetInstance()->GetRootScope();
        if (root->HasVariable(name))
            return;
        // The name isn't passed to Publish, so it must be the one the object registers itself
        // under; otherwise the check above and the later removal would look for a different
        // variable.
        script::Reflected::Publish(script::ReflectedPtr(object));
        m_published.push_back(name);
    }

    std::vector<util::String> m_published;
};

} // namespace apptest
