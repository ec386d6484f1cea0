#include "SceneTextCanon.h"
#include "SceneWriterFixture.h"

#include "app/Main.h"
#include "app/files/Serializer.h"
#include "app/undo/Undoer.h"
#include "rendering/GLTestHelpers.h"
#include "rendering/RenderingTestHelpers.h"
#include "support/LogCapture.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"
#include "util/FileSystem.h"
#include "util/Zip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

using apptest::CanonicalText;
using apptest::ReadAll;

// Every file the scene generator makes, under the shipped scene folder.
const char* const kScenes[] = {"Welcome.vxz", "Water.vxz", "ChainsAndWelds.vxz", "Optics.vxz",
                               "Springs.vxz"};
const char* const kVexolets[] = {"vexolets/Cart.vxz", "vexolets/Pendulum.vxz"};

util::String Shipped(const util::String& name)
{
    return util::String(VEXO_SOURCE_DIR "/scenes/") + name;
}

util::StringList AllFiles()
{
    util::StringList files(std::begin(kScenes), std::end(kScenes));
    files.insert(files.end(), std::begin(kVexolets), std::end(kVexolets));
    return files;
}

bool IsVexolet(const util::String& name)
{
    return util::StartsWith(name, "vexolets/");
}

util::String Member(const util::String& archive, const char* member)
{
    util::VectorPOD<char> bytes;
    util::Zip::Open(archive, 0)->ReadFile(member, bytes);
    return util::String(bytes.begin(), bytes.end());
}

util::StringList Reports(const testsupport::LogCapture& log)
{
    return log.Texts({logging::LOG_WARNING, logging::LOG_ERROR});
}

// The generator run again makes every shipped file byte for byte, and nothing else.
TEST(ShippedScenesTest, TheGeneratorMakesTheShippedScenesAgain)
{
    testsupport::ScratchDir scratch;
    const testsupport::ProgramResult run =
        testsupport::RunProgram({VEXO_MAKESCENES, scratch.Path()});
    ASSERT_EQ(0, run.exitCode) << run.output;
    const util::String hint = util::String("the shipped scenes are out of date; make them again "
                                           "with: ") +
                              VEXO_MAKESCENES + " " + VEXO_SOURCE_DIR "/scenes";
    size_t made = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.Path()))
        made += entry.is_regular_file();
    EXPECT_EQ(AllFiles().size(), made) << hint;
    for (const util::String& name : AllFiles())
        EXPECT_TRUE(testsupport::ReadDiskFile(Shipped(name)) ==
                    testsupport::ReadDiskFile(scratch / name))
            << name << ": " << hint;
}

// Each archive is sound to the standard tools and has the members of a scene archive.
TEST(ShippedScenesTest, EveryArchiveAndThumbnailIsSound)
{
    testsupport::ScratchDir scratch;
    for (const util::String& name : AllFiles())
    {
        SCOPED_TRACE(name);
        const testsupport::ProgramResult test =
            testsupport::RunProgram({"unzip", "-t", Shipped(name)});
        EXPECT_EQ(0, test.exitCode) << test.output;
        const util::SharedPtr<util::Zip> archive = util::Zip::Open(Shipped(name), 0);
        const util::StringList members = archive->GetContentList();
        EXPECT_EQ((util::StringList{"scene.vxn", "thumb.png", "checksums.txt"}), members);
        const util::String thumb = scratch / "thumb.png";
        std::ofstream(thumb, std::ios::binary) << Member(Shipped(name), "thumb.png");
        EXPECT_EQ("", renderingtest::PngCheck(thumb));
        testsupport::LogCapture log;
        app::Serializer::VerifyChecksums(archive);
        EXPECT_TRUE(Reports(log).empty()) << Reports(log).front();
    }
}

class ShippedSceneLoadTest : public apptest::SceneWriterTest
{
protected:
    ~ShippedSceneLoadTest() override
    {
        // The ID tables hold entities, which must go before the registries they sign off from.
        app::Serializer::GetInstance()->BeginReading();
        // The program never releases the application; a test process must, before the
        // static registries it uses go.
        renderingtest::ForgetService<app::Undoer>();
        renderingtest::ForgetService<app::App>();
    }

    // The work directory is a scratch one with the shipped scenes and the program's data, so
    // that a scene saved at the end of a run in the checkout is not the one started.
    void UseShippedWorkDir()
    {
        std::filesystem::create_directories(m_work / "scenes/vexolets");
        for (const util::String& name : AllFiles())
            std::filesystem::copy_file(Shipped(name), m_work / ("scenes/" + name));
        std::filesystem::create_directory_symlink(VEXO_SOURCE_DIR "/data", m_work / "data");
        util::FileSystem::SetInstallDirFinder([](const util::String& path) { return path; });
        testing::internal::CaptureStdout();
        util::FileSystem::GetInstance()->SetWorkDir(m_work.Path() + "/");
        testing::internal::GetCapturedStdout();
    }

    testsupport::ScratchDir m_work;
};

// With nothing saved before, start-up opens "Welcome" as one undo step, without a warning.
TEST_F(ShippedSceneLoadTest, TheWelcomeSceneOpensAtStartWithoutAWarning)
{
    UseShippedWorkDir();
    const app::Undoer& history = *app::Undoer::GetInstance();
    testsupport::LogCapture log;
    core::LoadStartScene();
    EXPECT_TRUE(Reports(log).empty()) << Reports(log).front();
    EXPECT_TRUE(log.Contains("Loaded scene " + m_work.Path() + "/scenes/Welcome.vxz"));
    ASSERT_EQ(1u, history.GetUndoStack().size());
    EXPECT_EQ("UndoLoadScene", history.GetUndoTop()->GetName());
    EXPECT_EQ("Welcome to Vexo", app::FileInfo::GetInstance()->m_title->Get());
    EXPECT_EQ(18u, m_scene.m_entityList.size());
    EXPECT_LT(100u, m_sim.GetParticles().size());
}

// Every shipped file loads as an undo step without a warning; written again after the load
// it gives its own text (IDs numbered afresh), and that text, saved as an archive and loaded,
// gives the same world once more.
TEST_F(ShippedSceneLoadTest, EveryShippedFileLoadsAndSavesToItsOwnText)
{
    UseShippedWorkDir();
    app::Serializer& serializer = *app::Serializer::GetInstance();
    const auto textOfWorld = [&](bool vexolet)
    {
        return vexolet ? app::Serializer::SerializeVexolet(serializer.m_loadedGroup)
                       : app::Serializer::MakeSceneText();
    };
    for (const util::String& name : AllFiles())
    {
        SCOPED_TRACE(name);
        const bool vexolet = IsVexolet(name);
        util::String path = m_work / ("scenes/" + name);
        {
            testsupport::LogCapture log;
            m_app.GetGUI().LoadScene(path, false);
            EXPECT_TRUE(Reports(log).empty()) << Reports(log).front();
        }
        EXPECT_EQ("UndoLoadScene", app::Undoer::GetInstance()->GetUndoTop()->GetName());
        const util::String shipped = Member(path, "scene.vxn");
        const util::String saved = textOfWorld(vexolet);
        EXPECT_EQ(CanonicalText(shipped), CanonicalText(saved));

        const util::String again = m_work / "again.vxz";
        if (vexolet)
            serializer.SaveVexolet(serializer.m_loadedGroup, again);
        else
            serializer.SaveScene(again);
        testsupport::LogCapture log;
        serializer.Load(again, false);
        EXPECT_TRUE(Reports(log).empty()) << Reports(log).front();
        EXPECT_EQ(CanonicalText(saved), CanonicalText(textOfWorld(vexolet)));
    }
}

} // namespace
