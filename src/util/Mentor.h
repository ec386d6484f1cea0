#pragma once

#include "logging/Log.h"
#include "util/Assert.h"
#include "util/CallbackSet.h"
#include "util/ClassTracker.h"
#include "util/FrameTime.h"
#include "util/Pointee.h"

#include <boost/function.hpp>

#include <typeinfo>

namespace util
{

// A handle to a resource of the OpenGL context (font, shader, texture) that can drop it and
// make it again. Every live handle is in one registry, so that all can be reloaded at once.
class AbstractMentor : public Pointee, public ClassTracker<AbstractMentor>
{
public:
    // Makes the resource unless one is held.
    virtual void Load() = 0;
    // Tells the unload callbacks, then drops the resource, when one is held.
    virtual void Unload() = 0;
    virtual const std::type_info& GetType() const = 0;
};

// Makes its resource on first use through its loader and falls back to the per-type default
// handle's resource when the loader gives nothing.
template <class T> class Mentor : public AbstractMentor
{
public:
    using Loader = boost::function<T*()>;

    explicit Mentor(const Loader& loader) : m_loader(loader), m_stamp(g_frameTime) {}

    void Load() override
    {
        if (!m_resource)
            ForceLoad();
    }

    void Unload() override
    {
        if (!m_resource)
            return;
        m_onUnload.CallAll();
        m_resource.Reset(nullptr);
    }

    const std::type_info& GetType() const override { return typeid(T); }

    // Makes the resource anew, even when one is held.
    void ForceLoad();

    // Loads if needed and stamps the use; null when neither the loader nor the default made one.
    SharedPtr<T> Get()
    {
        Load();
        m_stamp = g_frameTime;
        return m_resource;
    }

    Loader m_loader;
    SharedPtr<T> m_resource;
    CallbackSet m_onLoad;
    CallbackSet m_onUnload;
    // Frame time of the last use.
    double m_stamp;

    // Whose resource every handle of T takes when its own loader gives nothing.
    static SharedPtr<Mentor<T>> s_default;

private:
    // True when the handle holds a resource afterwards, a new one or the old one.
    bool RunLoader();
};

template <class T> SharedPtr<Mentor<T>> Mentor<T>::s_default;

// A failing loader keeps what the handle had: the old resource is better than none.
template <class T> bool Mentor<T>::RunLoader()
{
    try
    {
        T* loaded = m_loader();
        if (loaded != m_resource.Get())
            m_resource.Reset(loaded);
    }
    catch (const std::exception& e)
    {
        ReportException(e, WHERE);
        logging::Log(logging::LOG_ERROR, e.what());
    }
    catch (...)
    {
        ReportUnknownException(WHERE);
        logging::Log(logging::LOG_ERROR, "Unknown error while loading " + String(typeid(T).name()));
    }
    return static_cast<bool>(m_resource);
}

template <class T> void Mentor<T>::ForceLoad()
{
    if (RunLoader())
    {
        m_onLoad.CallAll();
        return;
    }
    if (this == s_default.Get())
        return;
    // No default set throws the null-handle error from here. The copy
    // keeps the default alive should its load callbacks replace it.
    const SharedPtr<Mentor<T>> fallback = s_default;
    fallback->Load();
    fallback->m_stamp = g_frameTime;
    m_resource = fallback->m_resource;
}

// The resource the handle shows, loading it if needed; null for an empty handle and where the
// default handle's resource stands in for one that failed to load.
template <class T> SharedPtr<T> UsableResource(const SharedPtr<Mentor<T>>& handle)
{
    if (!handle)
        return SharedPtr<T>();
    const SharedPtr<T> resource = handle->Get();
    const SharedPtr<Mentor<T>>& fallback = Mentor<T>::s_default;
    if (!resource || (fallback && resource.Get() == fallback->m_resource.Get()))
        return SharedPtr<T>();
    return resource;
}

} // namespace util
