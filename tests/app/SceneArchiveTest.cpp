/*
 * Saves scenes as zip archives and checks the result with tools other than the program's own:
 * unzip and zipinfo read the members, and zlib's adler32 works out the checksums. An archive holds
 * the scene's text, the textures its shapes name, and last a list of checksums over the members
 * before it. The tests cover the sum itself, which files get in, what a failed save leaves behind,
 * and what VerifyChecksums says about lists written by hand. The file system, the image manager
 * and the table of zip functions are singletons, so a test that changes them has to set them back.
 */
#include "SceneFixture.h"

#include "app/files/ArchiveWriter.h"
#include "app/files/Checksum.h"
#include "app/files/SceneStatements.h"
#include "app/files/Serializer.h"
#include "rendering/ImageManager.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"
#include "util/Zip.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <random>

namespace
{

using util::String;
using util::StringList;

// zlib's Adler-32 started from our two start values: an outside judge of the checksum.
uint32_t PeerChecksum(const String& bytes)
{
    // Adler-32 keeps its second sum in the upper 16 bits and its first in the lower. adler32 takes
    // such a value as the state to go on from, so packing our two start values makes zlib begin
    // where our sum begins; the usual start of 1 and 0 would be the seed 1.
    const uLong seed = (uLong(app::kChecksumStartB) << 16) | app::kChecksumStartA;
    return uint32_t(
        adler32(seed, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

// Lower-case digits without leading zeros, so 10 gives "a" and not "0000000a". The checksum lists
// are compared as text, which makes this form part of what is tested.
String Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

String Upper(String text)
{
    // toupper is defined for the values of an unsigned char and EOF; a char above 127 may be
    // negative and has to be cast first.
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The standard fixes the output of mt19937 for a given seed, so the bytes are the same in each
// run. Being random they hardly compress, and a member made of them takes about its full size in
// the archive.
String RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    String bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random());
    return bytes;
}

// A final newline ends the last line and does not begin another: "a\nb\n" and "a\nb" both give two
// lines, and an empty text gives none. Empty lines in between are kept.
StringList Lines(const String& text)
{
    StringList lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != String::npos; end = text.find('\n', start))
    {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

TEST(ChecksumTest, TheChecksumIsAdler32FromItsOwnStartValues)
{
    struct Case
    {
        const char* what;
        String bytes;
    };
    // The sums are reduced modulo 65521, and 5552 is the longest run of bytes that can go without
    // it in 32 bits. At worst the second sum reaches 255 * 5552 * 5553 / 2 + 5553 * 65520 =
    // 4294690200, just below 2^32; with 5553 bytes it would be 4296171735 and wrap. Hence a case
    // on each side of that border, with the largest byte.
    const Case cases[] = {
        {"nothing", ""},
        {"one byte", "\xff"},
        {"one whole block of the largest bytes", String(5552, '\xff')},
        {"a block and a byte of the largest bytes", String(5553, '\xff')},
        {"a million random bytes", RandomBytes(1000000, 85)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(PeerChecksum(c.bytes)),
                  Hex(app::CalcChecksum(c.bytes.data(), c.bytes.size())))
            << c.what;
    // The modulus is 65521. A start value below it is already reduced, which the bound above
    // counts on, and fits its 16-bit half of the seed.
    EXPECT_LT(app::kChecksumStartA, 65521u);
    EXPECT_LT(app::kChecksumStartB, 65521u);

    // With the usual start of 1 and 0 the function has to give plain Adler-32. The nine letters
    // add up to 919, so the lower half is 920, or 0x0398.
    const String wikipedia = "Wikipedia";
    EXPECT_EQ("11e60398", Hex(app::CalcChecksum(wikipedia.data(), wikipedia.size(), 1, 0)));
}

// Reducing after every byte is the slow form of the same sums; it cannot overflow.
TEST(ChecksumTest, ReducingAfterEveryByteGivesTheSameChecksum)
{
    const String bytes = String(5553, '\xff');
    // After each step both sums are below 65521, so the next additions stay below 131072 and the
    // shift by 16 at the end loses nothing.
    uint32_t a = app::kChecksumStartA, b = app::kChecksumStartB;
    for (unsigned char byte : bytes)
    {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(Hex(a + (b << 16)), Hex(app::CalcChecksum(bytes.data(), bytes.size())));
}

// A work directory of its own with a "textures" folder, the scene emptied after each test.
class SceneArchiveTest : public apptest::SceneTest
{
protected:
    // The work directory ends in a slash because paths are made by appending to it. The capture
    // around SetWorkDir keeps what it prints out of the test's output. The extra files are cleared
    // here as well as in the destructor, as the file system object is shared and may hold entries
    // from an earlier test.
    SceneArchiveTest()
    {
        util::FileSystem::SetInstallDirFinder([](const String& path) { return path; });
        testing::internal::CaptureStdout();
        Files()->SetWorkDir(m_scratch / "work/");
        testing::internal::GetCapturedStdout();
        Files()->ClearExtraFiles();
        Files()->CreateDirectories(Files()->GetTextureDir());
    }
    ~SceneArchiveTest() override { Files()->ClearExtraFiles(); }

    static util::FileSystem* Files() { return util::FileSystem::GetInstance(); }

    // A file of the work directory; returns its full path.
    String WriteWorkFile(const String& relativePath, const String& bytes)
    {
        // The folders are made from the path up to its last slash, so a name like "textures/a.png"
        // needs no preparation. "../outside.png" lands beside the work directory but still inside
        // the scratch directory, and is deleted with it.
        const String path = Files()->GetWorkDir() + relativePath;
        Files()->CreateDirectories(path.substr(0, path.find_last_of('/')));
        Files()->WriteBinaryFile(path, bytes.data(), bytes.size());
        return path;
    }
    // A box in the scene that names the texture.
    void AddTexturedBox(const String& texture)
    {
        // The place depends on the number of entities so far, which sets the boxes 2 apart: the
        // fourth entity is put at x = 6.
        const auto box = AddedBox(math::Vec2(float(m_scene.m_entityList.size()) * 2, 0));
        box->FindVariable("texture")->SetValue(script::ToObject(texture));
    }
    // The scene's text as the scene writer hands it on, and the scene's textures.
    String Save(const String& name)
    {
        // A second save under the same name writes over the first, which several tests count on.
        // When the save throws, no path is returned.
        const String path = m_scratch / name;
        app::WriteSceneFile(SceneText(), path, m_scene.m_entityList);
        return path;
    }
    // The text changes with the number of entities. A test that needs a new save to differ from
    // the last one adds a box first.
    String SceneText() const
    {
        return "// " + std::to_string(m_scene.m_entityList.size()) + " entities\n";
    }

    // zipinfo -1 prints bare names, one to a line and in the archive's order, so comparing with
    // this list checks the order of the members too.
    static StringList MemberNames(const String& archive)
    {
        const testsupport::ProgramResult listed =
            testsupport::RunProgram({"zipinfo", "-1", archive});
        EXPECT_EQ(0, listed.exitCode) << listed.output;
        return Lines(listed.output);
    }
    // unzip -p writes the member's bytes without a heading or messages about files, so they can be
    // compared with the source as they are.
    static String Member(const String& archive, const String& name)
    {
        return testsupport::RunProgram({"unzip", "-p", archive, name}).output;
    }
    // What unzip's test of every member says, empty when all is well.
    static String UnzipTestFailure(const String& archive)
    {
        // unzip -t unpacks each member and compares it with its stored CRC; exit code 0 means that
        // all agreed. Its text is handed back on failure so that a failed EXPECT_EQ shows the
        // reason.
        const testsupport::ProgramResult tested = testsupport::RunProgram({"unzip", "-t", archive});
        return tested.exitCode == 0 ? String() : tested.output;
    }
    // The checksum list the members call for, from zlib's sums over unzip's bytes.
    static String ExpectedChecksums(const String& archive, const StringList& members)
    {
        // A line is the quoted name, a space, the sum in hex and a newline, and the last line has
        // its newline as well. The order is that of the names passed in, so it must be the
        // archive's.
        String list;
        for (const String& name : members)
            list += "\"" + name + "\" " + Hex(PeerChecksum(Member(archive, name))) + "\n";
        return list;
    }

    testsupport::ScratchDir m_scratch;
};

TEST_F(SceneArchiveTest, AnArchiveHoldsTheTextTheTexturesOnceAndTheirChecksums)
{
    WriteWorkFile("textures/a.png", RandomBytes(3000, 1));
    WriteWorkFile("textures/b.png", RandomBytes(2000, 2));
    WriteWorkFile("textures/empty.png", "");
    // Named as b, a, empty, missing, a and no name at all; the archive is to hold a once and
    // before b. The empty file and the empty name are passed over in silence, so the missing
    // file's warning is the sole one expected below.
    for (const char* texture : {"b.png", "a.png", "empty.png", "missing.png", "a.png", ""})
        AddTexturedBox(texture);
    m_scene.AddEntity(MakeCircle(math::Vec2(-5, 0), 1));

    testsupport::LogCapture log;
    const String path = Save("scene.vxz");
    EXPECT_EQ("", UnzipTestFailure(path));
    const StringList textures = {"textures/a.png", "textures/b.png"};
    EXPECT_EQ((StringList{"scene.vxn", textures[0], textures[1], "checksums.txt"}),
              MemberNames(path))
        << "no thumbnail without a window, one member per file, none empty, no directories";
    EXPECT_EQ(SceneText(), Member(path, "scene.vxn"));
    EXPECT_EQ(Member(path, "textures/a.png"),
              testsupport::ReadDiskFile(Files()->GetTextureDir() + "a.png"));
    // The list has no line for itself, since its sum would have to be known before it is written.
    EXPECT_EQ(ExpectedChecksums(path, {"scene.vxn", textures[0], textures[1]}),
              Member(path, "checksums.txt"));
    EXPECT_EQ((StringList{"Failed to serialize texture \"missing.png\""}),
              log.Texts({logging::LOG_WARNING}));
    EXPECT_FALSE(log.Contains("Overwriting old \"" + path + "\"")) << "nothing was there";

    // Cleared so that the warning about the missing texture does not count against the
    // verification.
    log.Clear();
    app::Serializer::VerifyChecksums(util::Zip::Open(path, 0));
    EXPECT_EQ(StringList(), log.Texts({logging::LOG_WARNING})) << "the archive vouches for itself";
}

// Many shapes may name one texture that is missing or refused: one warning for each name as
// they take it (a missing one is looked for when first drawn), and one as the scene is saved.
TEST_F(SceneArchiveTest, AMissingTextureWarnsOncePerName)
{
    rendering::ImageManager& images = *rendering::ImageManager::GetInstance();
    // The image manager remembers names between tests. With an emptied cache the three names are
    // new to it here, and the clearing at the end does the same for later tests.
    images.ClearCache();
    // findWarnings counts the warnings given while the shapes take the name. It is 0 for a name
    // that is merely missing, because nothing is drawn in this test.
    const struct
    {
        String name;
        long findWarnings;
    } rows[] = {
        {"missing.png", 0},
        {"../outside.png", 1},
        {"/etc/hostname", 1},
    };
    testsupport::LogCapture log;
    // Nine boxes for three names, so a warning given once per shape would be counted three times.
    for (int copy = 0; copy < 3; ++copy)
        for (const auto& row : rows)
            AddTexturedBox(row.name);
    Save("scene.vxz");
    const StringList warnings = log.Texts({logging::LOG_WARNING});
    const auto count = [&](const String& warning)
    { return std::count(warnings.begin(), warnings.end(), warning); };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.findWarnings, count("Failed to find image \"" + row.name + "\""))
            << row.name << " in " << testing::PrintToString(warnings);
        EXPECT_EQ(1, count("Failed to serialize texture \"" + row.name + "\""))
            << row.name << " in " << testing::PrintToString(warnings);
    }
    images.ClearCache();
}

// A texture name comes from a scene file: only the image files of the search directories go
// into an archive that the user may pass on.
TEST_F(SceneArchiveTest, ATextureNameReachesNoFileButTheSearchDirectoriesImages)
{
    WriteWorkFile("config.cfg", "secret = 1;\n");
    WriteWorkFile("x.png", RandomBytes(100, 3));
    WriteWorkFile("textures/notes.txt", "notes");
    const String outside = WriteWorkFile("../outside.png", RandomBytes(100, 4));
    struct Case
    {
        const char* what;
        String texture;
    };
    // The files written above exist, so being absent cannot be what keeps them out. The file
    // notes.txt even lies in the texture folder itself, where its kind is left as the reason.
    const Case cases[] = {
        {"a system file", "/etc/hostname"},
        {"a picture by absolute path", outside},
        {"up and back into the work directory", "../../x.png"},
        {"the configuration", "config.cfg"},
        {"a file of no image kind", "notes.txt"},
    };
    for (const Case& c : cases)
    {
        // With a single textured box in the scene, the member list and the warning can be laid to
        // this case's name.
        m_scene.RemoveAllEntities();
        AddTexturedBox(c.texture);
        testsupport::LogCapture log;
        const String path = Save("scene.vxz");
        EXPECT_EQ((StringList{"scene.vxn", "checksums.txt"}), MemberNames(path)) << c.what;
        EXPECT_TRUE(log.Contains("Failed to serialize texture \"" + c.texture + "\""))
            << c.what << ": " << testing::PrintToString(log.Texts());
    }
}

TEST_F(SceneArchiveTest, SavingOverAnArchiveSaysSoAndTheEndingIsReadWithoutCase)
{
    AddTexturedBox("");
    const String path = Save("scene.VXZ");
    EXPECT_EQ("", UnzipTestFailure(path));
    const String firstText = Member(path, "scene.vxn");

    // A second box changes the text from "// 1 entities" to "// 2 entities"; with equal texts the
    // check below could not tell a new archive from the old one.
    AddTexturedBox("");
    testsupport::LogCapture log;
    Save("scene.VXZ");
    EXPECT_TRUE(log.Contains("Overwriting old \"" + path + "\""));
    EXPECT_NE(firstText, Member(path, "scene.vxn")) << "the new text replaced the old";
    EXPECT_EQ("", UnzipTestFailure(path));
}

// The old archive as it was and nothing beside it.
void ExpectOnlyTheOldArchive(const testsupport::ScratchDir& dir, const String& oldBytes,
                             const char* what)
{
    EXPECT_EQ(oldBytes, testsupport::ReadDiskFile(dir / "scene.vxz")) << what;
    // The whole folder is listed, so a half-written file left under whatever name shows up as one
    // entry too many. A directory iterator gives no order, hence the sort.
    StringList names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((StringList{"scene.vxz", "work"}), names) << what;
}

// Stands in for the library's close. It returns -1, libzip's sign of failure, without touching the
// archive, which therefore remains open for the caller to release.
int FailingClose(zip*)
{
    return -1;
}

// The library's functions sit behind plain function pointers, which cannot carry state. What
// RefusingAdd needs, the real function and the prefix, is therefore kept here and set by
// RefusedMembers.
decltype(util::ZipWrapper::m_add) s_realAdd = nullptr;
String s_refusedPrefix;

// Refuses the members whose names begin with the refused prefix.
int64_t RefusingAdd(zip* archive, const char* name, zip_source* source)
{
    // Compares the beginning of the name: with "textures/" the member "textures/a.png" gets -1,
    // the library's failure value, and "scene.vxn" goes through to the real function. An empty
    // prefix would refuse every member.
    return String(name).compare(0, s_refusedPrefix.size(), s_refusedPrefix) == 0
               ? -1
               : s_realAdd(archive, name, source);
}

// The zip library's add refuses members of that prefix while it lives.
class RefusedMembers
{
public:
    explicit RefusedMembers(const String& prefix)
    {
        // The real function is saved before it is replaced. One object at a time: a second would
        // save RefusingAdd as the real function, and the next add would call itself without end.
        util::ZipWrapper& zip = *util::ZipWrapper::GetInstance();
        s_realAdd = zip.m_add;
        s_refusedPrefix = prefix;
        zip.m_add = &RefusingAdd;
    }
    ~RefusedMembers() { util::ZipWrapper::GetInstance()->m_add = s_realAdd; }
    // A copy would put the real function back when destroyed, while the first object is still
    // meant to refuse.
    RefusedMembers(const RefusedMembers&) = delete;
    RefusedMembers& operator=(const RefusedMembers&) = delete;
};

// Whatever step fails, the save throws and the archive there was stays byte for byte.
TEST_F(SceneArchiveTest, AFailedSaveThrowsAndLeavesTheOldArchive)
{
    // Makes the archive larger than 200000 bytes, as random bytes hardly shrink, which gives the
    // disk-full case below something to fail on.
    WriteWorkFile("textures/big.png", RandomBytes(200000, 5));
    AddTexturedBox("big.png");
    util::ZipWrapper& zip = *util::ZipWrapper::GetInstance();
    const auto realClose = zip.m_close;
    const String path = Save("scene.vxz");
    const String oldBytes = testsupport::ReadDiskFile(path);
    // The next saves would write another text, so an archive that is still equal to the old bytes
    // has not been written anew.
    AddTexturedBox("");
    {
        // The text and the texture are in by then: released unclosed, the archive would be
        // written with them.
        const RefusedMembers refused("checksums.txt");
        EXPECT_THROW(Save("scene.vxz"), util::ZipException) << "the checksum list is refused";
    }
    ExpectOnlyTheOldArchive(m_scratch, oldBytes, "the checksum list is refused");
    zip.m_close = &FailingClose;
    EXPECT_THROW(Save("scene.vxz"), util::ZipException) << "the archive cannot be closed";
    // Reached whatever the save did, as EXPECT_THROW catches exceptions of any kind. The real
    // close has to be back before another archive is used.
    zip.m_close = realClose;
    ExpectOnlyTheOldArchive(m_scratch, oldBytes, "the archive cannot be closed");
    {
        // As on a full disk: the new archive, past 200 kB, cannot be written whole.
        const testsupport::FileSizeLimit limit(oldBytes.size() / 2);
        EXPECT_THROW(Save("scene.vxz"), util::ZipException) << "the disk is full";
    }
    ExpectOnlyTheOldArchive(m_scratch, oldBytes, "the disk is full");
}

// What the reader would refuse to unpack is not written, so that a save always loads again;
// the sizes alone decide, before a byte beyond the first is read.
TEST(ArchiveWriterTest, MembersPastTheReadersLimitsAreRefused)
{
    app::ArchiveWriter writer;
    const char byte = 0;
    // The size claimed is one above the limit while the buffer holds a single byte, so the refusal
    // has to come before the data is summed or copied.
    EXPECT_THROW(writer.AddMember("scene.vxn", &byte, util::Zip::MAX_MEMBER_SIZE + 1),
                 std::runtime_error);
    // Sets the running total to 10 bytes below the archive's limit, so that 11 more go past it by
    // one. The member is tiny by itself, so this is the limit on the sum of the members and not on
    // one of them.
    writer.m_bytes = util::Zip::MAX_ARCHIVE_SIZE - 10;
    EXPECT_THROW(writer.AddMember("wood.png", &byte, 11), std::runtime_error);
    // A refused member must not leave a line in the list, which would then name something the
    // archive does not hold.
    EXPECT_TRUE(writer.m_checksums.str().empty());
}

// A texture that cannot be stored is left out, and the save goes on without it.
TEST_F(SceneArchiveTest, ATextureThatCannotBeStoredIsLeftOutWithAWarning)
{
    WriteWorkFile("textures/a.png", RandomBytes(100, 6));
    AddTexturedBox("a.png");
    testsupport::LogCapture log;
    String path;
    {
        // The prefix matches the texture and neither the text nor the list, so the rest of the
        // archive is written by the real function.
        const RefusedMembers refused("textures/");
        EXPECT_NO_THROW(path = Save("scene.vxz"));
    }
    EXPECT_EQ((StringList{"scene.vxn", "checksums.txt"}), MemberNames(path));
    EXPECT_EQ(ExpectedChecksums(path, {"scene.vxn"}), Member(path, "checksums.txt"))
        << "no line for the member that is not there";
    // The throw's own report aside.
    StringList warnings;
    for (const String& text : log.Texts({logging::LOG_WARNING}))
        if (text.compare(0, 17, "Exception thrown:") != 0)
            warnings.push_back(text);
    ASSERT_EQ(1u, warnings.size()) << testing::PrintToString(warnings);
    // This warning gives the full path and goes on with the reason, unlike the one for a texture
    // that is not found, which gives the name from the scene. The comparison stops before the
    // reason.
    const String prefix = "Failed to serialize \"" + Files()->GetTextureDir() + "a.png\": ";
    EXPECT_EQ(prefix, warnings[0].substr(0, prefix.size())) << warnings[0];
}

// Archives made by the system's zip tool, their checksum lists written by hand.
class ChecksumListTest : public testing::Test
{
protected:
    // An archive of "scene.vxn" and "a.png" and, unless the name is empty, the list.
    String MakeArchive(const String& listName, const String& list)
    {
        // The fixture can be made several times in one test, so the folder is emptied first. The
        // old archive is removed as well, because zip adds to an archive that exists and would
        // keep an earlier case's list.
        const String dir = m_scratch / "members";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The options keep zip quiet (-q), store bare file names without folders (-j) and leave
        // out extra file attributes (-X). The archive's path is the last element at this point and
        // stays at index 4 when the members are appended behind it.
        StringList arguments = {"zip", "-q", "-j", "-X", m_scratch / "fixture.vxz"};
        std::filesystem::remove(arguments.back());
        for (const auto& member :
             {std::make_pair(String("scene.vxn"), kText), std::make_pair(String("a.png"), kPicture),
              std::make_pair(listName, list)})
        {
            if (member.first.empty())
                continue;
            util::FileSystem::GetInstance()->WriteBinaryFile(
                dir + "/" + member.first, member.second.data(), member.second.size());
            arguments.push_back(dir + "/" + member.first);
        }
        const testsupport::ProgramResult zipped = testsupport::RunProgram(arguments);
        EXPECT_EQ(0, zipped.exitCode) << zipped.output;
        return arguments[4];
    }

    // Members are initialized in the order they are declared, so the text and the picture have to
    // stand before the sums taken from them.
    const String kText = "Scene.addBox {};";
    const String kPicture = RandomBytes(7000, 7);
    const String kTextSum = Hex(PeerChecksum(kText));
    const String kPictureSum = Hex(PeerChecksum(kPicture));
    testsupport::ScratchDir m_scratch;
};

TEST_F(ChecksumListTest, EveryMemberTheListDoesNotVouchForIsWarnedAbout)
{
    const String missing = " - Someone has tampered with this Vexo scene";
    const String bad = " - this Vexo scene has been tampered with!";
    const String both = "\"scene.vxn\" " + kTextSum + "\n\"a.png\" " + kPictureSum + "\n";
    const String upper =
        "\"scene.vxn\" " + Upper(kTextSum) + "\n\"a.png\" " + Upper(kPictureSum) + "\n";
    struct Case
    {
        const char* what;
        String listName;
        String list;
        StringList warnings;
    };
    // The expectations fix how a list is read. A line counts once its newline is there, so cutting
    // the last character loses a.png. Names are matched exactly, but digits by value, so upper
    // case passes. A line with a bad digit spoils its own member and leaves the next line in
    // force. With the name in capitals the list is still used, yet it is also treated as a member
    // that needs a line. Flipping the lowest bit gives the smallest wrong sum.
    const Case cases[] = {
        {"every member vouched for", "checksums.txt", both, {}},
        {"no list",
         "",
         "",
         {"Warning! This Vexo scene lacks a checksum file - someone has tampered with it!"}},
        {"the list's name in capitals",
         "CHECKSUMS.TXT",
         both,
         {"Checksum missing for file \"CHECKSUMS.TXT\"" + missing}},
        {"no final newline",
         "checksums.txt",
         both.substr(0, both.size() - 1),
         {"Checksum missing for file \"a.png\"" + missing}},
        {"a name in other letter case",
         "checksums.txt",
         "\"SCENE.VXN\" " + kTextSum + "\n\"a.png\" " + kPictureSum + "\n",
         {"Checksum missing for file \"scene.vxn\"" + missing}},
        {"upper-case digits", "checksums.txt", upper, {}},
        {"a digit g",
         "checksums.txt",
         "\"scene.vxn\" " + kTextSum + "g\n\"a.png\" " + kPictureSum + "\n",
         {"BAD CHECKSUM FILE!", "Zip archive had a bad checksum for file \"scene.vxn\"" + bad}},
        {"a line for no member", "checksums.txt", both + "\"gone.png\" 1234\n", {}},
        {"a wrong sum",
         "checksums.txt",
         "\"scene.vxn\" " + Hex(PeerChecksum(kText) ^ 1) + "\n\"a.png\" " + kPictureSum + "\n",
         {"Zip archive had a bad checksum for file \"scene.vxn\"" + bad}},
    };
    for (const Case& c : cases)
    {
        const String path = MakeArchive(c.listName, c.list);
        // Starts after the archive has been made, so that it holds what opening and verifying say
        // and nothing from the preparation.
        testsupport::LogCapture log;
        const util::SharedPtr<util::Zip> archive = util::Zip::Open(path, 0);
        // A list that does not fit leads to warnings and not to an exception; the archive stays
        // open and its members are read below.
        EXPECT_NO_THROW(app::Serializer::VerifyChecksums(archive)) << c.what;
        EXPECT_EQ(c.warnings, log.Texts({logging::LOG_WARNING})) << c.what;
        util::VectorPOD<char> bytes;
        archive->ReadFile("scene.vxn", bytes);
        EXPECT_EQ(kText, String(bytes.begin(), bytes.end()))
            << c.what << ": the members still read";
    }
}

} // namespace
