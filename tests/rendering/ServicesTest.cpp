#include "GLTestHelpers.h"
#include "RenderingTestHelpers.h"
#include "rendering/ImageManager.h"
#include "rendering/PNGManager.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/TextureManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <SDL_error.h>

#include <typeinfo>

#include <unistd.h>

namespace
{

using rendering::ImageManager;
using rendering::PNGManager;
using rendering::Renderer;
using util::String;

// The error an access after the release raises.
template <class T> String PhoenixFailure()
{
    try
    {
        T::GetInstance();
    }
    catch (const BadCoderException& e)
    {
        return e.what();
    }
    return "no error";
}

// Create on a live service keeps it and its one reference; after the release the service is
// not made again.
template <class T> void CheckLifecycle()
{
    renderingtest::ForgetService<T>();
    T* service = T::GetInstance();
    ASSERT_NE(nullptr, service);
    util::Singleton<T>::Create();
    EXPECT_EQ(service, T::GetInstance());
    EXPECT_EQ(1, service->GetRefCount());

    const int32_t live = util::Pointee::GetCurrentCount();
    util::Singleton<T>::s_instance = util::SharedPtr<T>();
    EXPECT_EQ(live - 1, util::Pointee::GetCurrentCount());
    testsupport::LogCapture log;
    EXPECT_EQ("Phoenix singleton detected: " + String(typeid(T).name()), PhoenixFailure<T>());
    EXPECT_FALSE(util::Singleton<T>::s_instance);
    renderingtest::ForgetService<T>();
}

TEST(RenderingServices, MadeOnceAndNeverAgainAfterTheRelease)
{
    const struct
    {
        const char* name;
        void (*check)();
    } services[] = {{"PNGManager", &CheckLifecycle<PNGManager>},
                    {"ImageManager", &CheckLifecycle<ImageManager>},
                    {"Renderer", &CheckLifecycle<Renderer>},
                    {"ShaderManager", &CheckLifecycle<rendering::ShaderManager>},
                    {"TextureManager", &CheckLifecycle<rendering::TextureManager>}};
    for (const auto& service : services)
    {
        SCOPED_TRACE(service.name);
        service.check();
    }
}

TEST(RenderingServices, RendererWithoutItsLockIsNotLeftBehind)
{
    renderingtest::ForgetService<Renderer>();
    const threads::Mutex::CreateFunction original = threads::Mutex::s_createMutex;
    threads::Mutex::s_createMutex = []() -> SDL_mutex*
    {
        SDL_SetError("no mutex today");
        return nullptr;
    };
    const int32_t live = util::Pointee::GetCurrentCount();
    testsupport::LogCapture log;
    String failure;
    try
    {
        Renderer::GetInstance();
    }
    catch (const BadCoderException& e)
    {
        failure = e.what();
    }
    threads::Mutex::s_createMutex = original;

    EXPECT_EQ("SDL_CreateMutex failed: no mutex today", failure);
    EXPECT_FALSE(Renderer::s_instance);
    EXPECT_EQ(live, util::Pointee::GetCurrentCount());
    // The creation was used up: a later access is the Phoenix error, not a second try.
    EXPECT_EQ("Phoenix singleton detected: " + String(typeid(Renderer).name()),
              PhoenixFailure<Renderer>());
    renderingtest::ForgetService<Renderer>();
}

class ImageManagerTeardownTest : public renderingtest::WorkDirTest
{
};

TEST_F(ImageManagerTeardownTest, ReleaseDropsEveryCachedReferenceOnce)
{
    renderingtest::ForgetService<ImageManager>();
    const rendering::ImgPtr held(new rendering::ImageRGBA32(1, 1));
    util::WeakPtr<rendering::ImageRGBA32> cachedOnly;
    {
        const rendering::ImgPtr image(new rendering::ImageRGBA32(1, 1));
        cachedOnly = image.Get();
        // Paths below the data texture directory are cached under four keys.
        ImageManager::GetInstance()->AddImage(Files()->GetDataTextureDir() + "held.png", held);
        ImageManager::GetInstance()->AddImage(Files()->GetDataTextureDir() + "only.png", image);
    }
    EXPECT_EQ(5, held->GetRefCount());
    EXPECT_TRUE(cachedOnly.Get());

    testsupport::LogCapture log;
    ImageManager::s_instance = util::SharedPtr<ImageManager>();
    EXPECT_EQ(1, held->GetRefCount());
    EXPECT_FALSE(cachedOnly.Get());
    EXPECT_TRUE(log.Entries().empty());
    renderingtest::ForgetService<ImageManager>();
}

// The flag starts false in a fresh process (the check runs in one of its own) and stays
// true from the first window on, also while the window is made again.
TEST(GLLoaded, FalseBeforeTheFirstWindowAndTrueEverAfter)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = !rendering::IsGLLoaded();
            testsupport::GLWindow window;
            ok &= window.Open(32, 32);
            rendering::SetGLLoaded();
            ok &= rendering::IsGLLoaded();
            ok &= window.Open(48, 32);
            ok &= rendering::IsGLLoaded();
            _exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
