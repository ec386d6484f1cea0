/*
 * Tests of the script-visible resource manager, most of them against a real GL window. A typical
 * test makes handles whose loaders count and log their runs, drives the manager through script
 * text or direct calls, and then checks the tallies, the captured log or the GL objects
 * themselves. The manager, the texture, shader and image services, the default handles and the
 * rendering flags are global to the process, so the fixture resets them around its tests. Handle
 * totals are compared with exact numbers, which works because SetUp insists on starting with no
 * live handle. The final test needs a process in which GL was not loaded yet and therefore stands
 * outside the fixture.
 */
#include "core/ResourceManager.h"
#include "gui/Font.h"
#include "gui/Runtime.h"
#include "physics/body/Polygon.h"
#include "physics/mesh/PolygonMesh.h"
#include "rendering/GLTestHelpers.h"
#include "rendering/ImageManager.h"
#include "rendering/PNGManager.h"
#include "rendering/Shader.h"
#include "rendering/ShaderManager.h"
#include "rendering/TextureManager.h"
#include "script/Parser.h"
#include "support/Contours.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "support/SettingRows.h"
#include "util/Callback.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace
{

using core::ResourceManager;
using rendering::Shader;
using rendering::Texture;
using util::String;
using util::StringList;

// A handle is shared ownership of a mentor, and the mentor's m_resource is what is loaded at the
// moment. Unloading empties m_resource but leaves the handle in place, so it can be loaded again.
template <class T> using Handle = util::SharedPtr<util::Mentor<T>>;
using MentorTracker = util::ClassTracker<util::AbstractMentor>;

// With this type the 4 by 2 pattern takes 4 * 2 * 4 = 32 bytes, a figure the memory test depends
// on.
const Texture::ImageType kPlainType = {GL_RGBA, false, {1, 1, 1, 1, 1}};
// The texture manager's type for the program's own images.
const Texture::ImageType kStandardType = {GL_RGBA, true, {0, 0, 1, 1, 1}};

// The manager logs a class by its typeid name, so expected messages are built from the same call
// and not from a readable class name.
const String kTextureName = typeid(Texture).name();
const String kShaderName = typeid(Shader).name();

// What happened to the handles of one kind.
struct Tally : util::Pointee
{
    // Counts runs of the loader, including runs that give null.
    int loads = 0;
    int unloads = 0;
    // A member function, because MakeCallback binds a method to an object.
    void CountUnload() { ++unloads; }
};
using TallyPtr = util::SharedPtr<Tally>;

// A resource of no graphics kind: only the walks over every handle reach it.
struct FakeResource : util::Pointee
{
};

// A graphics resource of a given size whose size query may fail.
struct FakeMemory : rendering::GraphicsResource
{
    // STANDARD throws a std::exception with a message and OTHER throws a plain int, so the caller
    // has to cope with both kinds.
    enum Failure
    {
        NONE,
        STANDARD,
        OTHER
    };
    FakeMemory(size_t bytes, Failure failure) : m_bytes(bytes), m_failure(failure) {}
    size_t MemoryUsage() const override
    {
        // The throw comes before the size is returned, so the bytes of a failing object can't
        // enter a sum.
        if (m_failure == STANDARD)
            throw std::runtime_error("no size");
        if (m_failure == OTHER)
            throw 7;
        return m_bytes;
    }
    size_t m_bytes;
    Failure m_failure;
};

// A handle of the given class whose Load and Unload both throw.
struct BrokenHandle : util::AbstractMentor
{
    // The handle reports whatever class it is given, which lets a test place a failing handle
    // among the textures without a real texture mentor.
    explicit BrokenHandle(const std::type_info& type) : m_type(type) {}
    void Load() override { throw std::runtime_error("cannot load"); }
    // An int carries no message, so the log line for a failed unload ends at "failed", while the
    // one for Load goes on with the exception's text.
    void Unload() override { throw 7; }
    const std::type_info& GetType() const override { return m_type; }
    // A reference is enough, since type_info objects live until the program ends.
    const std::type_info& m_type;
};

// A handle whose loader logs "made " + what, so that the log shows when it ran, and counts.
template <class T>
Handle<T> Counted(const TallyPtr& tally, const String& what, const std::function<T*()>& make)
{
    // The loader captures a plain pointer and does not keep the tally alive. Declare the tally
    // before the handle, so that the handle is destroyed first.
    Tally* counts = tally.Get();
    // Counting and logging come before make(), so a loader that gives null or throws is still seen
    // to have run.
    const Handle<T> handle(new util::Mentor<T>(
        [counts, what, make]
        {
            ++counts->loads;
            logging::Log(logging::LOG_DETAIL, "made " + what);
            return make();
        }));
    handle->m_onUnload.Add(util::MakeCallback(&Tally::CountUnload, counts));
    return handle;
}

// The four channels vary differently with x and y, so swapped rows, columns or channels would
// show. Pixel (3, 1), for example, is (180, 200, 21, 165). The values stay within a byte, and each
// call makes a new image.
rendering::ImageRGBA32Ptr Pattern()
{
    const rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(4, 2));
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            image->GetPixels()(x, y) =
                rendering::ImageRGBA32::Pixel(60 * x, 200 * y, 17 + x + y, 255 - 30 * x);
    return image;
}

// Gives a new texture on every call, as a loader must. The result is a plain pointer that the
// caller has to take over.
Texture* MakeTexture()
{
    return new Texture(Pattern(), kPlainType);
}

bool SamePixels(const rendering::ImageRGBA32& a, const rendering::ImageRGBA32& b)
{
    // The sizes are compared first, because the loops index both images by the size of a.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        for (uint32_t x = 0; x < a.GetWidth(); ++x)
            if (!(a.GetPixels()(x, y) == b.GetPixels()(x, y)))
                return false;
    return true;
}

// The services behind the manager, forgotten so that every test starts as a new process.
void ForgetServices()
{
    renderingtest::ForgetService<ResourceManager>();
    renderingtest::ForgetService<rendering::TextureManager>();
    renderingtest::ForgetService<rendering::ShaderManager>();
    renderingtest::ForgetService<rendering::ImageManager>();
    // The defaults are static handles. Left in place they would outlive the test and break the
    // zero count that SetUp asserts.
    util::Mentor<Texture>::s_default = Handle<Texture>();
    util::Mentor<Shader>::s_default = Handle<Shader>();
    util::Mentor<gui::Font>::s_default = Handle<gui::Font>();
    // Without a counter installed, the matching script counts read 0.
    ResourceManager::SetCircleTextureMaker(nullptr);
    ResourceManager::SetPolyEntityCounter(nullptr);
    ResourceManager::SetSnapshotCounter(nullptr);
}

script::Parser& Parser()
{
    return *script::Parser::GetInstance();
}

void Unpublish()
{
    // The parser is not among the forgotten services, so its root scope lasts from test to test
    // and an old "Resources" entry has to be taken out by hand. The check makes the call harmless
    // when nothing is published.
    const script::ReflectedPtr& root = Parser().GetRootScope();
    if (root->HasVariable("Resources"))
        root->RemoveVariable("Resources");
}

// A window, a scratch work directory and a new manager published as "Resources".
class ResourceManagerTest : public renderingtest::GLWindowTest
{
protected:
    void SetUp() override
    {
        GLWindowTest::SetUp();
        // The finder returns its argument unchanged, so paths don't depend on where the program is
        // installed.
        util::FileSystem::SetInstallDirFinder([](const String& path) { return path; });
        // Whatever SetWorkDir prints is captured and dropped, to keep it out of the test output.
        testing::internal::CaptureStdout();
        Files()->SetWorkDir(m_scratch / "work/");
        testing::internal::GetCapturedStdout();
        ForgetServices();
        // Messages such as "2 resources loaded" count the live handles, so one left over from an
        // earlier test would falsify them.
        ASSERT_EQ(0, MentorTracker::GetCount());
        Publish();
    }
    void TearDown() override
    {
        // The script scope lets go of the manager before the services are forgotten.
        Unpublish();
        ForgetServices();
        // The manager writes its settings into these globals, so they are put back for tests that
        // don't use this fixture.
        rendering::g_textureSettings = rendering::TextureSettings();
        rendering::ShaderManager::s_shadersOn = true;
    }

    // Replaces any published entry. After ForgetServices, GetInstance makes a new manager, so this
    // is also the way to get one with fresh settings.
    static void Publish()
    {
        Unpublish();
        script::Reflected::Publish(script::ReflectedPtr(ResourceManager::GetInstance()));
    }

    static util::FileSystem* Files() { return util::FileSystem::GetInstance(); }
    static ResourceManager& Manager() { return *ResourceManager::GetInstance(); }
    // The result comes back as text, which is why numbers and flags are compared with strings such
    // as "2" or "false".
    static String Run(const String& code) { return Parser().ExecuteToString(code); }

    // A file below the work directory, its folders made.
    static String MakePath(const String& relativePath)
    {
        // The parts are joined by plain appending, which relies on the work directory ending in a
        // slash, as SetUp gives it.
        const std::filesystem::path path = Files()->GetWorkDir() + relativePath;
        std::filesystem::create_directories(path.parent_path());
        return path.string();
    }
    static void WriteFile(const String& relativePath, const String& text)
    {
        // The temporary stream is closed at the end of the statement, so the file is complete when
        // the call returns.
        std::ofstream(MakePath(relativePath), std::ios::binary) << text;
    }
    static void SavePattern(const String& relativePath)
    {
        rendering::PNGManager::GetInstance()->SaveImage(Pattern(), true, MakePath(relativePath));
    }

    // The manager reports its steps at the detail and status levels.
    static StringList Steps(const testsupport::LogCapture& log)
    {
        return log.Texts({logging::LOG_DETAIL, logging::LOG_STATUS});
    }
    static StringList Errors(const testsupport::LogCapture& log)
    {
        return log.Texts({logging::LOG_ERROR});
    }

    // Lives as long as the fixture object, and so past TearDown.
    testsupport::ScratchDir m_scratch;
};

// Makes a list readable in a failure message: "a" and "b" become "[a] [b] ".
String Joined(const StringList& texts)
{
    String out;
    for (const String& text : texts)
        out += "[" + text + "] ";
    return out;
}

TEST_F(ResourceManagerTest, SettingsStartAtTheirDefaultsInTheRenderingCodeToo)
{
    // SetUp has already published a manager. It is dropped and the flags are set to the opposite
    // of the defaults, so the checks below hold only if the new manager writes its defaults into
    // the rendering code.
    Unpublish();
    ForgetServices();
    rendering::ShaderManager::s_shadersOn = true;
    rendering::g_textureSettings.textures = false;
    rendering::g_textureSettings.force16BitTextures = true;
    Publish();

    const testsupport::SettingRow rows[] = {{"shaders", testsupport::Default(false)},
                                            {"textures", testsupport::Default(true)},
                                            {"force16BitTextures", testsupport::Default(false)}};
    for (const auto& row : rows)
        EXPECT_TRUE(row.matches(Manager().FindVariablePtr(row.name))) << row.name;
    EXPECT_FALSE(rendering::ShaderManager::s_shadersOn);
    EXPECT_TRUE(rendering::g_textureSettings.textures);
    EXPECT_FALSE(rendering::g_textureSettings.force16BitTextures);

    const char* const commands[] = {
        "unloadAll",    "loadAll",      "reloadAll", "reloadTextures", "reloadShaders", "vramUsage",
        "textureCount", "polyEntCount", "polyCount", "polyMeshCount",  "snapshotCount"};
    for (const char* command : commands)
        EXPECT_TRUE(Manager().HasVariable(command)) << command;
    // 3 settings and 11 commands make 14, so a variable added to the manager fails here until it
    // is listed above.
    EXPECT_EQ(3 + std::size(commands), Manager().GetVariables().size());
    EXPECT_EQ("Resources", Manager().GetReflectedName());
}

// Script writes reach the flags at once; the shader loader's own switch-off shows at the next
// poll and reloads nothing.
TEST_F(ResourceManagerTest, TheSettingsMirrorTheRenderingFlagsBothWays)
{
    Run("Resources.textures = false; Resources.force16BitTextures = true");
    EXPECT_FALSE(rendering::g_textureSettings.textures);
    EXPECT_TRUE(rendering::g_textureSettings.force16BitTextures);
    Run("Resources.shaders = true");
    EXPECT_TRUE(rendering::ShaderManager::s_shadersOn);

    const TallyPtr shaders(new Tally);
    // Made after the shaders were switched on, so the reload caused by that switch isn't in the
    // tally and the single load below is the explicit one.
    const Handle<Shader> shader =
        Counted<Shader>(shaders, "shader", &rendering::ShaderManager::MakeDefaultShader);
    shader->Load();
    // Writes the flag behind the manager's back, as the shader loader does. The manager's variable
    // follows when PokeAll runs the per-frame poll.
    rendering::ShaderManager::s_shadersOn = false;
    script::PokeMeOncePerFrame::PokeAll();
    EXPECT_EQ("false", Run("Resources.shaders"));
    EXPECT_EQ(1, shaders->loads);
    EXPECT_EQ(0, shaders->unloads);
}

// "loadAll" after "unloadAll" and "reloadAll", with shaders on and off: the loader logs
// "made texture" or "made shader" when it runs, so the log shows in which step.
TEST_F(ResourceManagerTest, LoadingEverythingReloadsTexturesThenShadersThenTheRest)
{
    const String reloadTextures = "Reloading " + kTextureName;
    const String reloadShaders = "Reloading " + kShaderName;
    // With shaders on, the shader is made in its class reload, so nothing follows "Loading the
    // rest...". With shaders off that reload is skipped and the shader is made in the last step
    // instead. The total covers both handles either way.
    const struct
    {
        const char* command;
        bool shaders;
        StringList steps;
    } cases[] = {
        {"loadAll",
         false,
         {reloadTextures, "made texture", "Loading the rest...", "made shader",
          "2 resources loaded"}},
        {"loadAll",
         true,
         {reloadTextures, "made texture", reloadShaders, "made shader", "Loading the rest...",
          "2 resources loaded"}},
        {"reloadAll",
         false,
         {"Unloading the old", reloadTextures, "made texture", "Loading the rest...", "made shader",
          "2 resources loaded"}},
        {"reloadAll",
         true,
         {"Unloading the old", reloadTextures, "made texture", reloadShaders, "made shader",
          "Loading the rest...", "2 resources loaded"}},
    };
    for (const auto& c : cases)
    {
        const String row = String(c.command) + (c.shaders ? " with shaders" : " without shaders");
        // Set before the handles exist, because switching shaders on reloads that class and would
        // spoil the tallies.
        Run(c.shaders ? "Resources.shaders = true" : "Resources.shaders = false");
        const TallyPtr textures(new Tally), shaders(new Tally);
        const Handle<Texture> texture = Counted<Texture>(textures, "texture", &MakeTexture);
        const Handle<Shader> shader =
            Counted<Shader>(shaders, "shader", &rendering::ShaderManager::MakeDefaultShader);
        texture->Load();
        shader->Load();

        testsupport::LogCapture log;
        // "loadAll" is tested from an unloaded state, while "reloadAll" does its own unloading.
        // The log is cleared in between, so that c.steps describes the command alone.
        if (String(c.command) == "loadAll")
        {
            Run("Resources.unloadAll");
            EXPECT_EQ(StringList{"Destroying GL resources"}, Steps(log)) << row;
            EXPECT_FALSE(texture->m_resource || shader->m_resource) << row;
            log.Clear();
        }
        Run(String("Resources.") + c.command);
        EXPECT_EQ(c.steps, Steps(log)) << row << ": " << Joined(Steps(log));
        EXPECT_EQ(logging::LOG_STATUS, log.Entries().back().level) << row;
        EXPECT_TRUE(texture->m_resource && shader->m_resource) << row;
        for (const Tally* tally : {textures.Get(), shaders.Get()})
        {
            // One load comes from the preparation and one from the command. A single unload is
            // counted, although the textures pass through a class reload after everything has been
            // unloaded.
            EXPECT_EQ(2, tally->loads) << row;
            EXPECT_EQ(1, tally->unloads) << row;
        }
    }
}

// Each class reload unloads and loads the handles of its class and leaves the others.
TEST_F(ResourceManagerTest, ClassReloadsTouchTheirClassOnly)
{
    // The class names are spelled out here in the mangled form of the Itanium C++ ABI, which GCC
    // and Clang use. Switching shaders on is logged differently from "reloadShaders", though it
    // reloads the same class.
    const struct
    {
        const char* code;
        const char* reloaded;
        const char* logged;
    } cases[] = {
        {"Resources.force16BitTextures = true", "texture", "Reloading N9rendering7TextureE"},
        {"Resources.reloadTextures", "texture", "Reloading N9rendering7TextureE"},
        {"Resources.reloadShaders", "shader", "Reloading N9rendering6ShaderE"},
        {"Resources.shaders = true", "shader", "LoadClass<Shader>"},
    };
    for (const auto& c : cases)
    {
        // The previous case may have left a setting on, and assigning an unchanged value reloads
        // nothing. Both are switched off before the new handles exist, so the tallies start clean.
        Run("Resources.shaders = false; Resources.force16BitTextures = false");
        const TallyPtr textures(new Tally), shaders(new Tally), fakes(new Tally);
        const Handle<Texture> texture = Counted<Texture>(textures, "texture", &MakeTexture);
        const Handle<Shader> shader =
            Counted<Shader>(shaders, "shader", &rendering::ShaderManager::MakeDefaultShader);
        const Handle<FakeResource> fake =
            Counted<FakeResource>(fakes, "fake", [] { return new FakeResource; });
        // Loads each handle once without unloading, which gives the starting point of 1 load and 0
        // unloads.
        Manager().ReloadAll(false);

        testsupport::LogCapture log;
        Run(c.code);
        EXPECT_TRUE(log.Contains(c.logged)) << c.code << ": " << Joined(Steps(log));
        const struct
        {
            const char* kind;
            const Tally* tally;
        } kinds[] = {{"texture", textures.Get()}, {"shader", shaders.Get()}, {"fake", fakes.Get()}};
        for (const auto& kind : kinds)
        {
            // The named class must reach 2 loads and 1 unload, and the other two must stay at 1
            // and 0. For "reloadTextures", the shader and the fake keep their first resource.
            const bool reloaded = String(kind.kind) == c.reloaded;
            EXPECT_EQ(reloaded ? 2 : 1, kind.tally->loads) << c.code << ", " << kind.kind;
            EXPECT_EQ(reloaded ? 1 : 0, kind.tally->unloads) << c.code << ", " << kind.kind;
        }
        EXPECT_TRUE(texture->m_resource && shader->m_resource && fake->m_resource) << c.code;
    }
}

// A change of the GUI font reaches the manager through the GUI's reload seam.
TEST_F(ResourceManagerTest, AFontReloadReloadsTheFontHandlesOnly)
{
    const TallyPtr fonts(new Tally), textures(new Tally);
    const Handle<gui::Font> font = Counted<gui::Font>(fonts, "font", [] { return new gui::Font; });
    const Handle<Texture> texture = Counted<Texture>(textures, "texture", &MakeTexture);
    Manager().ReloadAll(false);
    // Holding the old font keeps its memory in use, so the new font can't get the same address and
    // the comparison below is reliable.
    const util::SharedPtr<gui::Font> before = font->m_resource;

    testsupport::LogCapture log;
    gui::ReloadFonts();
    EXPECT_TRUE(log.Contains("Reloading N3gui4FontE")) << Joined(Steps(log));
    EXPECT_EQ(2, fonts->loads);
    EXPECT_EQ(1, fonts->unloads);
    EXPECT_NE(before, font->m_resource) << "a new font";
    EXPECT_EQ(1, textures->loads);
    EXPECT_EQ(0, textures->unloads);
}

// The reloaded texture is uploaded in 16 bits; setting the same value again reloads nothing.
TEST_F(ResourceManagerTest, Force16BitTexturesUploadsTheReloadedTexturesIn16Bits)
{
    const TallyPtr textures(new Tally);
    const Handle<Texture> texture = Counted<Texture>(textures, "texture", &MakeTexture);
    texture->Load();
    // Asks GL for the format actually used. The texture is looked up through the handle on every
    // call, because a reload replaces both the object and its GL name.
    const auto internalFormat = [&texture]
    {
        GLint format = 0;
        glBindTexture(GL_TEXTURE_2D, texture->m_resource->GetID());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glBindTexture(GL_TEXTURE_2D, 0);
        return format;
    };
    EXPECT_NE(GL_RGB5_A1, internalFormat());
    Run("Resources.force16BitTextures = true");
    EXPECT_EQ(GL_RGB5_A1, internalFormat());
    // The value is already true, so the load count stays at 2. Going back to false is a change and
    // brings it to 3.
    Run("Resources.force16BitTextures = true");
    EXPECT_EQ(2, textures->loads);
    Run("Resources.force16BitTextures = false");
    EXPECT_NE(GL_RGB5_A1, internalFormat());
    EXPECT_EQ(3, textures->loads);
}

TEST_F(ResourceManagerTest, VRamUsageSumsTheOthersWhenOneSizeQueryThrows)
{
    const struct
    {
        FakeMemory::Failure failure;
        const char* message;
    } cases[] = {{FakeMemory::STANDARD, "Error: no size\n"}, {FakeMemory::OTHER, "Fail\n"}};
    const TallyPtr textures(new Tally);
    const Handle<Texture> texture = Counted<Texture>(textures, "texture", &MakeTexture);
    texture->Load();
    ASSERT_EQ(32u, texture->m_resource->MemoryUsage());
    // No handle holds this object, yet it must be counted: usage is summed over graphics
    // resources, not over handles.
    const util::SharedPtr<FakeMemory> sized(new FakeMemory(1000, FakeMemory::NONE));
    for (const auto& c : cases)
    {
        const util::SharedPtr<FakeMemory> failing(new FakeMemory(50, c.failure));
        testsupport::LogCapture log;
        // 32 bytes of texture and 1000 of the sized object make 1032. The failing object's 50 are
        // missing, and the query still returns a result.
        EXPECT_EQ("1032", Run("Resources.vramUsage")) << c.message;
        ASSERT_EQ(1u, log.Entries().size()) << c.message;
        const testsupport::LogCapture::Entry& entry = log.Entries().front();
        EXPECT_EQ(logging::LOG_DETAIL, entry.level);
        EXPECT_EQ(0u, entry.text.find(c.message)) << entry.text;
        const String place = "size_t core::ResourceManager::CalcVRamUsage()\n";
        EXPECT_NE(String::npos, entry.text.find("core/ResourceManager.cpp:")) << entry.text;
        // Compares the last place where the signature occurs with the place it would have as the
        // end of the text, so nothing may follow it.
        EXPECT_EQ(entry.text.size() - place.size(), entry.text.rfind(place)) << entry.text;
    }
}

TEST_F(ResourceManagerTest, TextureCountCountsLiveTexturesWhoeverHoldsThem)
{
    EXPECT_EQ("0", Run("Resources.textureCount"));
    const TallyPtr textures(new Tally);
    const Handle<Texture> texture = Counted<Texture>(textures, "texture", &MakeTexture);
    texture->Load();
    // Owned directly and by no handle, so UnloadAll can't release it. The count goes from 2 to 1
    // with UnloadAll and to 0 when this pointer is emptied.
    util::SharedPtr<Texture> held(MakeTexture());
    // A graphics resource that is no texture, to show that it stays out of the count.
    const util::SharedPtr<FakeMemory> other(new FakeMemory(8, FakeMemory::NONE));
    EXPECT_EQ("2", Run("Resources.textureCount"));
    Manager().UnloadAll();
    EXPECT_EQ(1u, Manager().GetTextureCount());
    held = util::SharedPtr<Texture>();
    EXPECT_EQ(0u, Manager().GetTextureCount());
}

// A handle whose loader gives nothing throws from its Load when its class has no default; any
// class may throw. Each is logged with its class and the others are still walked.
TEST_F(ResourceManagerTest, AHandleThatThrowsIsLoggedAndTheWalkGoesOn)
{
    const TallyPtr textures(new Tally), fakes(new Tally);
    const Handle<Texture> texture = Counted<Texture>(textures, "texture", &MakeTexture);
    const Handle<FakeResource> fake =
        Counted<FakeResource>(fakes, "fake", [] { return new FakeResource; });
    // The loader gives null and FakeResource has no default to fall back on, so loading ends in
    // the NULL SharedPtr error.
    const Handle<FakeResource> empty(
        new util::Mentor<FakeResource>([]() -> FakeResource* { return nullptr; }));
    // Reports itself as a texture, so it is walked both in the texture reload and with the rest.
    const util::SharedPtr<BrokenHandle> broken(new BrokenHandle(typeid(Texture)));
    const String fakeName = typeid(FakeResource).name();

    testsupport::LogCapture log;
    Run("Resources.loadAll");
    EXPECT_TRUE(texture->m_resource && fake->m_resource);
    StringList errors = Errors(log);
    // Sorting makes the check independent of the order of the walk. The expected list has to be in
    // sorted order too: the mangled name of FakeResource starts with "N1" and that of Texture with
    // "N9", so the fake comes first.
    std::sort(errors.begin(), errors.end());
    // The broken texture handle fails in the texture reload and again in the last step.
    const StringList expected = {"Loading " + fakeName +
                                     " failed: Tried to dereference a NULL SharedPtr",
                                 "Loading " + kTextureName + " failed: cannot load",
                                 "Loading " + kTextureName + " failed: cannot load"};
    EXPECT_EQ(expected, errors) << Joined(errors);
    // The number is that of the handles walked, so the two that failed are included.
    EXPECT_EQ("4 resources loaded", Steps(log).back());

    log.Clear();
    Run("Resources.unloadAll");
    EXPECT_FALSE(texture->m_resource || fake->m_resource);
    // The handle that never got a resource unloads without an error, which leaves the broken one.
    EXPECT_EQ(StringList{"Unloading " + kTextureName + " failed"}, Errors(log));
    EXPECT_EQ(1, textures->unloads);
    EXPECT_EQ(1, fakes->unloads);
}

// Holds a handle until its Drop runs.
struct Holder : util::Pointee
{
    Handle<FakeResource> handle;
    // Assigning an empty handle releases the reference. If it was the last one, the mentor is
    // destroyed on the spot, in the middle of the unload that called this.
    void Drop() { handle = Handle<FakeResource>(); }
};

Handle<FakeResource> PlainHandle()
{
    return Handle<FakeResource>(new util::Mentor<FakeResource>([] { return new FakeResource; }));
}

// A font's loader makes its texture handle; an unload callback may drop the last reference to
// another handle. Neither may upset the walk that is under way.
TEST_F(ResourceManagerTest, LoadersThatMakeOrDropHandlesLeaveTheWalkSound)
{
    // Declared before the maker, whose loader refers to it, and so destroyed after it. It keeps
    // the new handles alive so that they stay registered.
    std::vector<Handle<FakeResource>> made;
    const Handle<FakeResource> maker(new util::Mentor<FakeResource>(
        [&made]
        {
            // Enough new handles to make the registry grow.
            for (int i = 0; i < 64; ++i)
                made.push_back(PlainHandle());
            return new FakeResource;
        }));
    const util::SharedPtr<Holder> holder(new Holder);
    holder->handle = PlainHandle();
    // A weak pointer watches the handle without keeping it alive, so it reads null once Drop has
    // run.
    const util::WeakPtr<util::Mentor<FakeResource>> victim(holder->handle.Get());
    const Handle<FakeResource> dropper = PlainHandle();
    dropper->m_onUnload.Add(util::MakeCallback(&Holder::Drop, holder.Get()));
    // Nothing is unloaded here, so the drop callback doesn't run yet. The maker's loader runs once
    // and makes 64 handles.
    Manager().ReloadAll(false);
    ASSERT_EQ(64u, made.size());

    testsupport::LogCapture log;
    // The unloading runs Drop and destroys the victim, and the loading runs the maker again, for
    // 128 handles in all. With the maker and the dropper that leaves 130, and the final message
    // must give the count at the end of the walk, not at its start.
    Manager().ReloadAll(true);
    EXPECT_FALSE(victim.Get());
    EXPECT_TRUE(maker->m_resource && dropper->m_resource);
    EXPECT_EQ(128u, made.size());
    EXPECT_EQ(std::to_string(MentorTracker::GetCount()) + " resources loaded", Steps(log).back());
}

// The window goes and comes again in between, as a window re-creation does it.
TEST_F(ResourceManagerTest, TexturePixelsReadBackEqualAfterUnloadingAndReloading)
{
    SavePattern("data/textures/pattern.png");
    // One texture is reloaded from the file and the other from an image in memory, so both sources
    // have to survive the loss of the window.
    const rendering::TextureProxy fromFile =
        rendering::TextureManager::GetInstance()->Load("pattern", kPlainType);
    const rendering::TextureProxy inMemory =
        rendering::TextureManager::FromImage(Pattern(), kPlainType);
    const rendering::ImageRGBA32Ptr expected = Pattern();
    for (const rendering::TextureProxy& handle : {fromFile, inMemory})
        ASSERT_TRUE(SamePixels(*expected, *handle->Get()->Read()));

    for (const bool unloadFirst : {false, true})
    {
        // Unloading comes before the new window is opened, since GL objects belong to a context
        // and have to be deleted while theirs is current.
        Manager().UnloadAll();
        EXPECT_FALSE(fromFile->m_resource || inMemory->m_resource);
        ASSERT_TRUE(m_window.Open(64, 48)) << m_window.Failure();
        // Everything is unloaded already, so both values of the flag must give the same result.
        Manager().ReloadAll(unloadFirst);
        for (const rendering::TextureProxy& handle : {fromFile, inMemory})
        {
            // m_resource is read directly, so the check sees what ReloadAll has loaded and asks
            // the handle for nothing.
            ASSERT_TRUE(handle->m_resource) << unloadFirst;
            EXPECT_NE(0u, handle->m_resource->GetID()) << unloadFirst;
            EXPECT_TRUE(SamePixels(*expected, *handle->m_resource->Read())) << unloadFirst;
        }
    }
}

TEST_F(ResourceManagerTest, PrefetchMakesCircleTexturesTheProgramsImagesAndEveryShaderPair)
{
    // Static, so that the lambda can count without a capture. It is zeroed on entry because the
    // test may run more than once in a process.
    static int circleTextures = 0;
    circleTextures = 0;
    ResourceManager::SetCircleTextureMaker([] { ++circleTextures; });
    SavePattern("data/language/english.png");
    SavePattern("data/textures/gui/icon.png");
    const String shaderDir = "data/shaders/default/";
    for (const char* name : {"plain", "tint"})
    {
        WriteFile(shaderDir + name + ".vert", "void main() { gl_Position = ftransform(); }\n");
        WriteFile(shaderDir + name + ".frag", "void main() { gl_FragColor = vec4(1.0); }\n");
    }
    // Done before the capture starts, so that the prefetch message is the first entry in the log.
    Run("Resources.shaders = true");

    testsupport::LogCapture log;
    Manager().Prefetch();
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_EQ("Prefetching resources...", log.Entries().front().text);
    EXPECT_EQ(logging::LOG_STATUS, log.Entries().front().level);
    EXPECT_TRUE(Errors(log).empty()) << Joined(Errors(log));
    EXPECT_EQ(1, circleTextures);

    // Asking again finds the handles made and loaded.
    const int handles = MentorTracker::GetCount();
    rendering::TextureManager* textures = rendering::TextureManager::GetInstance();
    // The language image is asked for by its full path and the GUI image by its name below the
    // texture directory. The names and the type have to match what Prefetch used, or the lookup
    // would not find the same handle.
    const String language = Files()->GetLanguageDir() + "english.png";
    for (const String& name : {language, String("gui/icon.png")})
    {
        const rendering::TextureProxy handle = textures->Load(name, kStandardType);
        EXPECT_TRUE(handle->m_resource) << name;
    }
    // One language image and one GUI image. The installed circle maker merely counts its calls, so
    // it adds no texture.
    EXPECT_EQ(2u, Manager().GetTextureCount());
    for (const char* name : {"plain", "tint"})
    {
        const rendering::ShaderHandle shader =
            rendering::ShaderManager::GetInstance()->GetShader(name);
        ASSERT_TRUE(shader->m_resource) << name;
        EXPECT_EQ(name, shader->m_resource->GetName());
        EXPECT_NE(0u, shader->m_resource->GetProgram()) << name;
    }
    // A lookup above that made a new handle would have raised the count.
    EXPECT_EQ(handles, MentorTracker::GetCount());
}

TEST_F(ResourceManagerTest, CountsComeFromTheClassesAndTheInstalledCounters)
{
    EXPECT_EQ("0", Run("Resources.polyEntCount"));
    EXPECT_EQ("0", Run("Resources.snapshotCount"));
    ResourceManager::SetPolyEntityCounter([]() -> size_t { return 3; });
    ResourceManager::SetSnapshotCounter([]() -> size_t { return 5; });
    EXPECT_EQ("3", Run("Resources.polyEntCount"));
    EXPECT_EQ("5", Run("Resources.snapshotCount"));

    // Counted beforehand, so that the checks are about the difference and not about what else is
    // alive in the process.
    const int polygons = util::ClassTracker<physics::Polygon>::GetCount();
    const int meshes = util::ClassTracker<physics::PolygonMesh>::GetCount();
    {
        const math::Vec2List square = testsupport::Contour(
            {math::Vec2(0, 0), math::Vec2(1, 0), math::Vec2(1, 1), math::Vec2(0, 1)});
        const physics::PolygonMeshPtr mesh(new physics::PolygonMesh(geom::SurfaceList{square}, 0));
        // The polygon and its mesh are local to the block, so both counts must fall back when it
        // ends.
        const physics::PolygonPtr polygon(new physics::Polygon(mesh));
        EXPECT_EQ(std::to_string(polygons + 1), Run("Resources.polyCount"));
        EXPECT_EQ(std::to_string(meshes + 1), Run("Resources.polyMeshCount"));
    }
    EXPECT_EQ(std::to_string(polygons), Run("Resources.polyCount"));
    EXPECT_EQ(std::to_string(meshes), Run("Resources.polyMeshCount"));
}

// The GL-loaded flag is never cleared, so this runs in a process where no window was made.
TEST(ResourceManagerWithoutGL, ShadersSwitchedOnReloadNothingUntilGLIsLoaded)
{
    // In this style the child process starts the program anew and runs just this test. A plain
    // fork would inherit the GL-loaded flag from window tests that ran before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Switching shaders on must load nothing before GL is loaded. After SetGLLoaded the setting
    // goes to false first, so that the second true is a change, and that one must run the loader
    // once. The loaders give null, so no shader is compiled without a context. Failed expectations
    // in the child would not reach the parent, so the outcome is gathered in a flag and passed on
    // as the exit code, and _exit skips the static destructors.
    EXPECT_EXIT(
        {
            const TallyPtr shaders(new Tally);
            const Handle<Shader> shader =
                Counted<Shader>(shaders, "shader", []() -> Shader* { return nullptr; });
            util::Mentor<Shader>::s_default =
                Handle<Shader>(new util::Mentor<Shader>([]() -> Shader* { return nullptr; }));
            testsupport::LogCapture log;
            ResourceManager& manager = *ResourceManager::GetInstance();
            manager.FindVariable("shaders")->SetValue(script::ToObject(true));
            bool ok = shaders->loads == 0 && !log.Contains("LoadClass<Shader>");
            rendering::SetGLLoaded();
            manager.FindVariable("shaders")->SetValue(script::ToObject(false));
            ok &= shaders->loads == 0;
            manager.FindVariable("shaders")->SetValue(script::ToObject(true));
            ok &= shaders->loads == 1 && log.Contains("LoadClass<Shader>");
            _exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
