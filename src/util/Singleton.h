#pragma once

#include "util/Assert.h"
#include "util/Pointee.h"

#include <cstdlib>
#include <new>
#include <typeinfo>

namespace util
{

// One instance per service class T, which derives from its own Pointee chain first and from
// Singleton<T> second. The instance is made on first use and may be released by setting
// s_instance to null; making it again after that is a "Phoenix" error.
template <class T> class Singleton
{
public:
    // Pointee's destructor may throw, and services derive from both.
    virtual ~Singleton() noexcept(false)
    {
        if (s_object == AsService(this))
            s_object = nullptr;
    }

    static void Create();
    // Releases the instance at exit, before the static objects go: for services whose
    // destructors still use static registries.
    static void ReleaseAtExit()
    {
        std::atexit([] { s_instance = nullptr; });
    }

    // During the release the handle may already be null while the destructor still runs;
    // code called from there gets the dying object.
    static T* GetInstance()
    {
        if (!s_instance)
        {
            if (T* dying = Dying())
                return dying;
            Create();
        }
        return s_instance.Get();
    }

    static SharedPtr<T> s_instance;
    static int s_created;

protected:
    Singleton();

private:
    // While the base part is built the object is not yet a T, which the sanitizer's type
    // check would report; the address is right all the same.
    __attribute__((no_sanitize("vptr"))) static T* AsService(Singleton* self)
    {
        return static_cast<T*>(self);
    }

    // The object whose last reference went while its singleton part still stands.
    static T* Dying() { return s_object && s_object->GetRefCount() == 0 ? s_object : nullptr; }

    // The object from its singleton part's construction to that part's destruction.
    static T* s_object;
};

template <class T> SharedPtr<T> Singleton<T>::s_instance;
template <class T> int Singleton<T>::s_created = 0;
template <class T> T* Singleton<T>::s_object = nullptr;

template <class T> void Singleton<T>::Create()
{
    if (s_instance || Dying())
        return;
    if (s_created)
        THROW(BadCoderException, "Phoenix singleton detected: " + String(typeid(T).name()));
    s_created = 1;
    try
    {
        new T();
    }
    catch (...)
    {
        // The failed object's memory is already freed, though its base part may have stored
        // it: forget the pointer without releasing a reference.
        new (&s_instance) SharedPtr<T>();
        throw;
    }
}

template <class T> Singleton<T>::Singleton()
{
    CODE_ASSERT(!s_instance);
    s_instance = AsService(this);
    s_object = s_instance.Get();
}

} // namespace util
