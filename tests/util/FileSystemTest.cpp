/*
 * Checks the file layer against real files in a scratch folder: files registered in memory that
 * shadow the disk, whole-file and text reads, saves through a temporary file, listings, free names
 * and wildcards. The fixture resets the FileSystem singleton around each test, because its work
 * directory and extra files are shared by the whole process. Fixtures are mostly written and
 * checked with plain streams and system calls, so that a mistake in a read cannot hide one in a
 * write. Messages are compared through LogCapture, which holds what was logged while it lives.
 */
#include "util/FileSystem.h"
#include "os/OS.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"
#include "util/FILEWrapper.h"
#include "util/FileReplacement.h"
#include "util/Random.h"
#include "util/Zip.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using testsupport::ReadDiskFile;
using testsupport::ScratchDir;
using util::FileSystem;
using util::String;
using util::StringList;

// Binary mode keeps the bytes as given, NULs and line ends included. The folder has to exist, as
// ofstream makes none.
void WriteDiskFile(const String& path, const String& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

// Built from the range rather than from a C string, so NUL bytes stay in and an empty vector gives
// an empty string.
String AsString(const std::vector<char>& bytes)
{
    return String(bytes.begin(), bytes.end());
}

// A directory listing comes in no fixed order, so tests that expect several names sort a copy
// first.
StringList Sorted(StringList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Every test starts without extra files and with a known work directory.
class FileSystemTest : public testing::Test
{
protected:
    // The finder has to be in place before SetWorkDir, which calls on it. The line that SetWorkDir
    // prints is captured and dropped.
    void SetUp() override
    {
        m_fs = FileSystem::GetInstance();
        FileSystem::SetInstallDirFinder(&os::GetInstallDir);
        testing::internal::CaptureStdout();
        m_fs->SetWorkDir("C:\\dev\\trunk\\Vexo Debug\\VexoD.exe");
        testing::internal::GetCapturedStdout();
        m_fs->ClearExtraFiles();
    }
    // The singleton outlives the fixture, so files left registered would be seen by tests outside
    // it.
    void TearDown() override { m_fs->ClearExtraFiles(); }

    FileSystem* m_fs = nullptr;
    ScratchDir m_dir;
};

TEST_F(FileSystemTest, ExtraFileIsFoundWithoutRegardToCaseBelowTheWorkDir)
{
    ASSERT_EQ("C:/dev/trunk/install/", m_fs->GetWorkDir());
    // The names differ only in case and so are one entry: the second registration replaces the
    // first. The sizes 5 and 6 leave out the terminating NUL.
    m_fs->AddExtraFile("Foo.PNG", "first", 5, "scene.vxz");
    m_fs->AddExtraFile("foo.png", "second", 6, "scene.vxz");

    // The work directory is cut off without regard to case too: "c:/DEV/trunk/INSTALL/foo.PNG" is
    // looked up as "foo.png".
    const char* paths[] = {"foo.png", "FOO.PNG", "C:/dev/trunk/install/FOO.png",
                           "c:/DEV/trunk/INSTALL/foo.PNG"};
    for (const char* path : paths)
    {
        // Old content in the vector shows that ReadFile replaces it instead of appending.
        std::vector<char> bytes{'o', 'l', 'd'};
        m_fs->ReadFile(path, bytes, true);
        EXPECT_EQ("second", AsString(bytes)) << path;
        EXPECT_TRUE(m_fs->Exists(path, true)) << path;
        EXPECT_FALSE(m_fs->Exists(path, false)) << path;
    }
    // The work directory is cut off only in front.
    EXPECT_FALSE(m_fs->Exists("x/C:/dev/trunk/install/foo.png", true));

    m_fs->ClearExtraFiles();
    std::vector<char> bytes;
    // With the registration gone even the flag leads only to the disk, which has no such file.
    EXPECT_THROW(m_fs->ReadFile("foo.png", bytes, true), std::runtime_error);
}

TEST_F(FileSystemTest, ExtraFileShadowsTheDiskOnlyWithTheFlag)
{
    // A program in a build folder works in the folder above it.
    testing::internal::CaptureStdout();
    m_fs->SetWorkDir(m_dir / "build/vexo");
    testing::internal::GetCapturedStdout();
    // The work directory ends with a slash, so a name can follow it directly.
    const String path = m_fs->GetWorkDir() + "image.png";
    WriteDiskFile(path, "disk");
    m_fs->AddExtraFile("image.png", "memory", 6, "scene.vxz");

    std::vector<char> bytes;
    m_fs->ReadFile(path, bytes, true);
    EXPECT_EQ("memory", AsString(bytes));
    m_fs->ReadFile(path, bytes, false);
    EXPECT_EQ("disk", AsString(bytes));
    EXPECT_EQ("disk", m_fs->ReadTextFile(path));

    // A registered file with no disk twin is never text.
    m_fs->AddExtraFile("only.txt", "memory", 6, "scene.vxz");
    // ReadTextFile has no flag and reads the disk only, so the registration does not help.
    EXPECT_THROW(m_fs->ReadTextFile(m_fs->GetWorkDir() + "only.txt"), std::runtime_error);
}

TEST_F(FileSystemTest, ExtraFilesThatLeaveTheSceneFolderAreRefused)
{
    // Refused are names that start with a slash or backslash, names with a drive letter, and names
    // with ".." as a whole component between separators of either kind. "textures/../ok.png" is
    // refused although it would end up inside the folder, while in "..good.png" and "a..b/c...png"
    // the dots are only part of a name.
    const struct
    {
        const char* name;
        bool refused;
    } names[] = {
        {"../evil.png", true},        {"textures/../../evil.png", true},
        {"..\\evil.png", true},       {"textures\\..", true},
        {"/etc/evil.png", true},      {"\\evil.png", true},
        {"C:/evil.png", true},        {"c:evil.png", true},
        {"textures/../ok.png", true}, {"..", true},
        {"good.png", false},          {"textures/good.png", false},
        {"..good.png", false},        {"a..b/c...png", false},
        {"./here.png", false},
    };
    for (const auto& entry : names)
    {
        testsupport::LogCapture log;
        m_fs->AddExtraFile(entry.name, "x", 1, "/scenes/hostile.vxz");
        // A refused file is not registered at all, so the lookup with the flag fails as well.
        // AddExtraFile itself does not throw, and the warning is the only sign.
        EXPECT_EQ(!entry.refused, m_fs->Exists(entry.name, true)) << entry.name;
        const String warning = "Refused file \"" + String(entry.name) +
                               "\" of archive \"/scenes/hostile.vxz\": its name leads out of "
                               "the scene folder";
        EXPECT_EQ(entry.refused, log.Contains(warning)) << entry.name;
    }
}

TEST_F(FileSystemTest, ExistsOnlyForRegularFiles)
{
    WriteDiskFile(m_dir / "file", "x");
    boost::filesystem::create_directory(m_dir / "folder");
    EXPECT_TRUE(m_fs->Exists(m_dir / "file", false));
    EXPECT_FALSE(m_fs->Exists(m_dir / "folder", false));
    EXPECT_FALSE(m_fs->Exists(m_dir / "folder", true));
    EXPECT_FALSE(m_fs->Exists(m_dir / "missing", true));
}

TEST_F(FileSystemTest, ReadsWholeFilesAcrossChunkBorders)
{
    // The sizes lie on and next to 32768, where a read in chunks of that size would end; 100000 is
    // three such chunks and 1696 bytes more.
    const size_t sizes[] = {0, 1, 32767, 32768, 32769, 100000};
    for (size_t size : sizes)
    {
        String content(size, '\0');
        // As 7 is odd, any 256 bytes in a row take every value once, so NULs and line feeds are in
        // the content as well.
        for (size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>(i * 7 + 3);
        const String path = m_dir / ("bytes" + std::to_string(size));
        WriteDiskFile(path, content);

        std::vector<char> bytes{'o', 'l', 'd'};
        m_fs->ReadFile(path, bytes, true);
        EXPECT_EQ(content, AsString(bytes)) << size;
        EXPECT_EQ(static_cast<int32_t>(size), m_fs->GetFileSize(path)) << size;
    }
}

// A NUL byte ends its line: the rest of that line is left out with a warning naming file and
// line, and the lines after it are read as they are.
TEST_F(FileSystemTest, ANulByteEndsItsLineWithAWarning)
{
    using namespace std::string_literals;
    // The NUL stands at offset 40000 and the line feed at 70001, so in pieces of 32768 bytes the
    // cut starts in the second and lasts into the third.
    const String longLine = String(40000, 'a') + String(1, '\0') + String(30000, 'b') + "\n";
    // The s suffix makes strings that keep the bytes after a NUL; a plain literal would end there
    // when converted.
    const struct
    {
        const char* name;
        String content;
        String text;
        const char* warning;
    } rows[] = {
        {"mid-line", "a = 1\nb = 2\0junk\nc = 3\n"s, "a = 1\nb = 2\nc = 3\n",
         " line 2: the rest of the line is left out"},
        {"last line", "x = 1\0"s, "x = 1", " line 1: the rest of the line is left out"},
        {"line across pieces", longLine + "c = 3", String(40000, 'a') + "\nc = 3",
         " line 1: the rest of the line is left out"},
        {"two in a line", "q\0r\0s\nt"s, "q\nt", " line 1: the rest of the line is left out"},
    };
    for (const auto& row : rows)
    {
        const String path = m_dir / "nul.cfg";
        WriteDiskFile(path, row.content);
        testsupport::LogCapture capture;
        EXPECT_EQ(row.text, m_fs->ReadTextFile(path)) << row.name;
        // The whole list is compared, so a second NUL in a line, as in "q\0r\0s", must not give a
        // second warning.
        EXPECT_EQ((StringList{"NUL byte in " + path + row.warning}), capture.Texts()) << row.name;
    }
}

// What a text read must give: each line up to its first NUL byte, its line feed kept, and one
// warning for each line that had a NUL; read in one piece, with no buffers to cross.
struct ReferenceText
{
    String text;
    StringList warnings;
};

ReferenceText ReadReference(const String& path)
{
    std::ifstream file(path, std::ios::binary);
    const String bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ReferenceText reference;
    size_t lineNumber = 1;
    for (size_t begin = 0; begin < bytes.size(); ++lineNumber)
    {
        const size_t feed = bytes.find('\n', begin);
        // The last line may have no line feed and then reaches to the end of the file.
        const size_t end = feed == String::npos ? bytes.size() : feed + 1;
        const String line = bytes.substr(begin, end - begin);
        const size_t nul = line.find('\0');
        if (nul == String::npos)
            reference.text += line;
        else
        {
            // Cutting at the NUL drops the line feed too, so it is put back unless the file ended
            // without one.
            reference.text += line.substr(0, nul) + (feed == String::npos ? "" : "\n");
            reference.warnings.push_back("NUL byte in " + path + " line " +
                                         std::to_string(lineNumber) +
                                         ": the rest of the line is left out");
        }
        begin = end;
    }
    return reference;
}

// Bytes drawn from letters, line feeds, carriage returns and NULs, the same every run.
String RandomText(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, 99);
    String text(size, 'a');
    for (char& c : text)
    {
        const int p = pick(random);
        // Out of 100 values 2 give a NUL, 4 a line feed, 2 a carriage return and the other 92 a
        // letter, so lines are short and many of them hold a NUL.
        c = p < 2 ? '\0' : p < 6 ? '\n' : p < 8 ? '\r' : char('a' + p % 26);
    }
    return text;
}

// The reader goes through a buffer of 32768 bytes: lines, NULs and cut lines that meet its
// borders read as the reference reads the whole file at once.
TEST_F(FileSystemTest, TextReadsAsTheReferenceReaderAcrossBufferBorders)
{
    using namespace std::string_literals;
    const size_t kBuffer = 32768;
    String shortLines;
    for (int i = 0; shortLines.size() < (1u << 20); ++i)
        shortLines += "Obj" + std::to_string(i % 200) + ".attr = " + std::to_string(i) + ";\n";
    // Counts are chosen by where a byte falls. With 32766 letters the line feed is the last byte
    // but one of the first buffer, with 32767 the last, and with 32768 the first of the next. In
    // the row with the NUL as the last byte, "x\n" and 32765 letters put it at offset 32767.
    const struct
    {
        const char* name;
        String content;
    } rows[] = {
        {"empty", ""},
        {"one line without a line feed", "x = 1"},
        {"line of 32767 bytes", String(kBuffer - 2, 'a') + "\nnext"},
        {"line of 32768 bytes", String(kBuffer - 1, 'a') + "\nnext\n"},
        {"line of 32769 bytes", String(kBuffer, 'a') + "\nnext"},
        {"NUL mid-way in a line across buffers",
         String(kBuffer - 100, 'a') + "\0"s + String(3 * kBuffer, 'b') + "\nc = 3\n"},
        {"NUL as the last byte of a buffer",
         "x\n" + String(kBuffer - 3, 'a') + "\0"s + "bbb\n\0tail\nend"s},
        {"NUL as the first byte of a buffer", String(kBuffer, 'a') + "\0\n"s + "b\0\n"s},
        {"line feed that ends a cut line first in the next buffer",
         "\0"s + String(kBuffer - 1, 'x') + "\nafter\n"},
        {"CRLF line ends", "a = 1\r\nb = 2\r\n\r\nc\r"},
        {"1 MB of short lines", shortLines},
        {"random letters, line ends and NULs", RandomText(5 * kBuffer + 123, 7)},
    };
    for (const auto& row : rows)
    {
        const String path = m_dir / "text.cfg";
        WriteDiskFile(path, row.content);
        const ReferenceText expected = ReadReference(path);
        testsupport::LogCapture capture;
        EXPECT_EQ(expected.text, m_fs->ReadTextFile(path)) << row.name;
        EXPECT_EQ(expected.warnings, capture.Texts()) << row.name;
    }
}

TEST_F(FileSystemTest, WrittenFilesReadBackTheSame)
{
    // The carriage return, the tab and the byte E9 have to come back as they are: text is neither
    // converted nor are its line ends changed.
    const String text = "line one\nline two\r\n\ttabbed \xE9\n";
    m_fs->WriteTextFile(m_dir / "text.cfg", text);
    EXPECT_EQ(text, m_fs->ReadTextFile(m_dir / "text.cfg"));

    // The length is given because the string starts with a NUL.
    const String binary("\0\x01\xFF\n\r\x1A", 6);
    m_fs->WriteBinaryFile(m_dir / "data.bin", binary.data(), binary.size());
    std::vector<char> bytes;
    m_fs->ReadFile(m_dir / "data.bin", bytes, false);
    EXPECT_EQ(binary, AsString(bytes));

    // Rewriting replaces the old content and leaves no temporary file behind.
    m_fs->WriteTextFile(m_dir / "text.cfg", "short");
    EXPECT_EQ("short", m_fs->ReadTextFile(m_dir / "text.cfg"));
    // The pattern "*" lists every file in the folder, so a leftover temporary would show up here.
    EXPECT_EQ((StringList{"data.bin", "text.cfg"}), Sorted(m_fs->GetFiles(m_dir.Path(), "*")));
}

TEST_F(FileSystemTest, FailedWriteThrowsAndKeepsTheOldFile)
{
    const String big(200000, 'x');
    const struct
    {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so both ways of writing go
        // through the same checks.
        void (*write)(FileSystem*, const String&, const String&);
    } writers[] = {
        {"text", [](FileSystem* fs, const String& path, const String& content)
         { fs->WriteTextFile(path, content); }},
        {"binary", [](FileSystem* fs, const String& path, const String& content)
         { fs->WriteBinaryFile(path, content.data(), content.size()); }},
    };
    for (const auto& writer : writers)
    {
        const String path = m_dir / "scene.vxn";
        WriteDiskFile(path, "old scene");
        {
            testsupport::LogCapture log;
            // The 200000 bytes cannot fit into 4096, so the write breaks off part of the way. The
            // limit ends with this block, before the results are looked at.
            testsupport::FileSizeLimit limit(4096);
            EXPECT_THROW(writer.write(m_fs, path, big), std::runtime_error) << writer.name;
            EXPECT_FALSE(log.Entries().empty()) << writer.name;
        }
        EXPECT_EQ("old scene", ReadDiskFile(path)) << writer.name;
        // The single name shows that the unfinished temporary was removed when the write failed.
        EXPECT_EQ(StringList{"scene.vxn"}, m_fs->GetFiles(m_dir.Path(), "*")) << writer.name;

        // A folder that does not exist cannot take the file either.
        EXPECT_THROW(writer.write(m_fs, m_dir / "missing/scene.vxn", "new"), std::runtime_error)
            << writer.name;
        // Saving must not create the missing folder on its way to the failure.
        EXPECT_FALSE(boost::filesystem::exists(m_dir / "missing")) << writer.name;
    }
}

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky. A
// file that cannot be examined gives -1, which matches no mode the tests expect.
mode_t ModeOf(const String& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : mode_t(-1);
}

// The umask of the process while it lives.
class Umask
{
public:
    // The system call sets the new mask and returns the one before, which the destructor puts
    // back.
    explicit Umask(mode_t mask) : m_old(umask(mask)) {}
    ~Umask() { umask(m_old); }
    // A copy would put the old mask back a second time, possibly while another mask should hold.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_old;
};

// Whatever the file it replaces allows, a save's temporary file is its owner's alone from its
// creation until it takes the target's place, where it gets the old file's mode or a new
// file's; the zip library's own temporary file takes the mode of the one it writes.
TEST_F(FileSystemTest, TemporaryFilesAreTheOwnersAloneUntilTheyReplaceTheirTarget)
{
    // A new file gets 0666 without the bits of the mask: 022 leaves 0644 and 027 leaves 0640.
    // Where an old file exists its mode wins, so 0600 stays 0600 although the mask would allow
    // 0644.
    const struct
    {
        const char* row;
        const char* name;
        // 0 for no old file.
        mode_t oldMode;
        mode_t mask;
        mode_t savedMode;
    } rows[] = {
        {"a new file", "new.cfg", 0, 022, 0644},
        {"a new file under a stricter umask", "strict.cfg", 0, 027, 0640},
        {"a file that all may read", "open.cfg", 0644, 022, 0644},
        {"a file of its owner's", "own.cfg", 0600, 022, 0600},
        {"a program", "run.sh", 0751, 022, 0751},
    };
    for (const auto& row : rows)
    {
        const Umask mask(row.mask);
        const String path = m_dir / row.name;
        if (row.oldMode)
        {
            WriteDiskFile(path, "old");
            // Unlike the creation of a file, chmod is not subject to the umask, so the mode is
            // exactly the row's.
            chmod(path.c_str(), row.oldMode);
        }
        // The constructor already creates the temporary file, so its mode can be checked before
        // anything is written.
        util::FileReplacement replacement(path);
        EXPECT_EQ(0600u, ModeOf(replacement.GetTemporaryPath())) << row.row;
        // The unnamed stream closes at the end of the statement, so the content is on disk before
        // Commit. Truncating an existing file leaves its mode alone.
        std::ofstream(replacement.GetTemporaryPath(), std::ios::trunc) << "new";
        EXPECT_EQ(0600u, ModeOf(replacement.GetTemporaryPath())) << row.row;
        replacement.Commit();
        EXPECT_EQ(row.savedMode, ModeOf(path)) << row.row;
        EXPECT_EQ("new", ReadDiskFile(path)) << row.row;
    }

    const Umask mask(022);
    const String archivePath = m_dir / "scene.vxz";
    // The temporary name is made of the target's path, the id of this process and ".tmp".
    const String temporary = archivePath + "." + std::to_string(getpid()) + ".tmp";
    util::SharedPtr<util::Zip> archive =
        util::Zip::Open(archivePath, util::Zip::OPEN_CREATE | util::Zip::OPEN_EXCLUSIVE);
    EXPECT_EQ(0600u, ModeOf(temporary));
    archive.Get()->AddFile("scene.vxn", "x", 1);
    // Closing puts the finished archive in the place of its target, so afterwards the temporary
    // name is gone.
    archive.Get()->Close();
    EXPECT_EQ(0644u, ModeOf(archivePath));
    EXPECT_FALSE(boost::filesystem::exists(temporary));
}

TEST_F(FileSystemTest, SaveRemovesOnlyTheStaleTemporariesOfItsTarget)
{
    // The process id in a temporary's name tells whether its writer still runs: an ended process
    // can no longer finish its save, while the parent of this test is alive.
    const String ended = std::to_string(testsupport::EndedProcessId());
    const String running = std::to_string(getppid());
    // Stale are only names made of the target, the id of an ended process and ".tmp", with or
    // without a dot and six more characters. So "ab12" with four characters, "tmpx", a name
    // without an id and one for other.txt all stay.
    const struct
    {
        String name;
        bool stale;
    } files[] = {
        {"t.txt." + ended + ".tmp", true},
        {"t.txt." + ended + ".tmp.ab12cZ", true},
        {"t.txt." + running + ".tmp", false},
        {"t.txt." + ended + ".tmp.ab12", false},
        {"t.txt." + ended + ".tmpx", false},
        {"t.txt.backup", false},
        {"t.txt.tmp", false},
        {"other.txt." + ended + ".tmp", false},
    };
    for (const auto& file : files)
        WriteDiskFile(m_dir / file.name, "left over");
    m_fs->WriteTextFile(m_dir / "t.txt", "new");
    EXPECT_EQ("new", ReadDiskFile(m_dir / "t.txt"));
    for (const auto& file : files)
        EXPECT_EQ(!file.stale, boost::filesystem::exists(m_dir / file.name)) << file.name;
}

TEST_F(FileSystemTest, SaveWritesThroughLinksAndKeepsPermissionBits)
{
    namespace fs = boost::filesystem;
    fs::create_directory(m_dir / "real");
    WriteDiskFile(m_dir / "real/config.cfg", "old");
    chmod((m_dir / "real/config.cfg").c_str(), 0640);
    // A chain of two links, the first relative to its own folder.
    fs::create_symlink("real/config.cfg", m_dir / "inner.cfg");
    fs::create_symlink(m_dir / "inner.cfg", m_dir / "outer.cfg");
    // The target does not exist yet; the save has to create it there instead of replacing the
    // link.
    fs::create_symlink("real/new.cfg", m_dir / "dangling.cfg");
    WriteDiskFile(m_dir / "script.sh", "old");
    chmod((m_dir / "script.sh").c_str(), 0751);
    // A mode of 0 is not checked, since real/new.cfg is a new file and its mode depends on the
    // umask.
    const struct
    {
        const char* path;
        const char* written;
        mode_t mode;
    } saves[] = {
        {"outer.cfg", "real/config.cfg", 0640},
        {"dangling.cfg", "real/new.cfg", 0},
        {"script.sh", "script.sh", 0751},
    };
    for (const auto& save : saves)
    {
        m_fs->WriteTextFile(m_dir / save.path, "new");
        EXPECT_EQ("new", ReadDiskFile(m_dir / save.written)) << save.path;
        struct stat status;
        ASSERT_EQ(0, stat((m_dir / save.written).c_str(), &status)) << save.path;
        if (save.mode)
        {
            EXPECT_EQ(save.mode, status.st_mode & 07777) << save.path;
        }
    }
    // Renaming a temporary file onto the link's own path would turn the link into a plain file and
    // leave its target old.
    for (const char* link : {"inner.cfg", "outer.cfg", "dangling.cfg"})
        EXPECT_TRUE(fs::is_symlink(m_dir / link)) << link;
    // The listing also shows that no temporary file was left beside the targets.
    EXPECT_EQ((StringList{"config.cfg", "new.cfg"}), Sorted(m_fs->GetFiles(m_dir / "real", "*")));

    // A loop of links cannot be saved through.
    fs::create_symlink("loop2.cfg", m_dir / "loop1.cfg");
    fs::create_symlink("loop1.cfg", m_dir / "loop2.cfg");
    testsupport::LogCapture log;
    // Each link leads to the other, so there is no final target; the save has to fail and leave
    // the link in place.
    EXPECT_THROW(m_fs->WriteTextFile(m_dir / "loop1.cfg", "new"), std::runtime_error);
    EXPECT_TRUE(fs::is_symlink(m_dir / "loop1.cfg"));
}

TEST_F(FileSystemTest, FileWrapperFailuresAreStandardErrorsWithFixedTexts)
{
    const String path = m_dir / "three";
    WriteDiskFile(path, "abc");
    const String missing = m_dir / "missing";
    // MISSING, PATH and DIR in a message stand for paths known only at run time and are filled in
    // below; FILE is literal text. The signature is the function that the log entry has to name.
    const struct
    {
        const char* message;
        const char* signature;
        void (*fail)(const String& path, const String& missing);
    } cases[] = {
        // The open failures end with the system's reason.
        {"Failed to open file \"MISSING\": No such file or directory",
         "util::FILEWrapper::FILEWrapper(",
         [](const String&, const String& missing) { util::FILEWrapper file(missing, "rb"); }},
        {"Failed to open file \"PATH/inside\": Not a directory", "util::FILEWrapper::FILEWrapper(",
         [](const String& path, const String&) { util::FILEWrapper file(path + "/inside", "rb"); }},
        {"Failed to open file \"DIR\": Is a directory", "util::FILEWrapper::FILEWrapper(",
         [](const String& path, const String&)
         { util::FILEWrapper file(path.substr(0, path.rfind('/')) + "/.", "wb"); }},
        {"Failed to seek in FILE", "void util::FILEWrapper::Seek(int, int)",
         [](const String& path, const String&)
         {
             // A position before the start of the file is invalid, so the seek fails.
             util::FILEWrapper file(path, "rb");
             file.Seek(-1, SEEK_SET);
         }},
        {"Failed to read 4 bytes", "void util::FILEWrapper::ReadOrDie(void*, size_t)",
         [](const String& path, const String&)
         {
             // The file holds only "abc", one byte less than is asked for.
             util::FILEWrapper file(path, "rb");
             char buffer[4];
             file.ReadOrDie(buffer, 4);
         }},
        {"Failed to write 2 bytes", "void util::FILEWrapper::Write(const void*, size_t)",
         [](const String& path, const String&)
         {
             // The stream is open for reading only, so the write fails.
             util::FILEWrapper file(path, "rb");
             file.Write("ab", 2);
         }},
    };
    for (const auto& c : cases)
    {
        String message = c.message;
        for (const auto& [placeholder, text] :
             {std::make_pair(String("MISSING"), missing), std::make_pair(String("PATH"), path),
              std::make_pair(String("DIR"), m_dir / ".")})
        {
            // A message has at most one placeholder, so replacing the first match is enough.
            // "PATH/inside" becomes the path of the file followed by "/inside".
            const size_t at = message.find(placeholder);
            if (at != String::npos)
                message.replace(at, placeholder.size(), text);
        }

        testsupport::LogCapture log;
        // Caught by hand because both the text and the type of the exception are checked.
        try
        {
            c.fail(path, missing);
            ADD_FAILURE() << c.message << ": nothing thrown";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_EQ(message, e.what());
            // The error must be a plain standard one and not also derive from the program's own
            // Exception.
            EXPECT_EQ(nullptr, dynamic_cast<const Exception*>(&e)) << c.message;
        }
        // An assertion that ends the test, because the lines below read the first entry.
        ASSERT_EQ(1u, log.Entries().size()) << c.message;
        const String logged = log.Entries()[0].text;
        EXPECT_EQ(logging::LOG_WARNING, log.Entries()[0].level) << c.message;
        // Position 0 means that the entry begins with this text; what follows it is checked piece
        // by piece.
        EXPECT_EQ(0u, logged.find("Exception thrown: " + message + " from ")) << logged;
        EXPECT_NE(String::npos, logged.find("FILEWrapper.cpp:")) << logged;
        EXPECT_NE(String::npos, logged.find(c.signature)) << logged;
    }

    util::FILEWrapper file(path, "rb");
    char buffer[8];
    // TryRead reports a short read by its count instead of throwing: 3 of 8 bytes, then 0 at the
    // end of the file.
    EXPECT_EQ(3u, file.TryRead(buffer, sizeof buffer));
    EXPECT_EQ(0u, file.TryRead(buffer, sizeof buffer));
}

TEST_F(FileSystemTest, FreeFileNameTakesTheFirstFreeNumber)
{
    const String prefix = m_dir / "shot_";
    EXPECT_EQ(prefix + "0000.png", m_fs->GetFreeFileName(prefix, ".png"));
    WriteDiskFile(prefix + "0000.png", "");
    WriteDiskFile(prefix + "0001.png", "");
    WriteDiskFile(prefix + "0003.png", "");
    // The gap at 0002 is taken although 0003 is in use, so the search does not go on from the
    // highest number.
    EXPECT_EQ(prefix + "0002.png", m_fs->GetFreeFileName(prefix, ".png"));
}

TEST_F(FileSystemTest, FreeFileNameFallsBackToARandomNumberAfter9999)
{
    const String prefix = m_dir / "f";
    // Takes all 10000 names with four digits, so that no numbered name is left to find.
    for (int n = 0; n <= 9999; ++n)
    {
        char name[16];
        std::snprintf(name, sizeof name, "%04d", n);
        // The stream is created and destroyed at once, which leaves an empty file.
        std::ofstream(prefix + name);
    }
    // The first raw output of the next generator's twister, in lower-case hexadecimal.
    const int seed = util::Random::s_nextSeed;
    boost::mt19937 twister(static_cast<uint32_t>(seed));
    char expected[16];
    std::snprintf(expected, sizeof expected, "%x", static_cast<unsigned>(twister()));

    EXPECT_EQ(prefix + expected, m_fs->GetFreeFileName(prefix, ""));
    // An increase of one shows that exactly one generator was made.
    EXPECT_EQ(seed + 1, util::Random::s_nextSeed);
}

TEST_F(FileSystemTest, ListingsSeparateFilesAndDirectories)
{
    WriteDiskFile(m_dir / "a.png", "");
    // Needs a file system that tells case apart, or this would be the same file as a.png.
    WriteDiskFile(m_dir / "A.PNG", "");
    WriteDiskFile(m_dir / "b.txt", "");
    // A folder whose name fits "*.png" must still not be listed among the files.
    boost::filesystem::create_directory(m_dir / "sub.png");
    boost::filesystem::create_directory(m_dir / "other");

    EXPECT_EQ(StringList{"a.png"}, m_fs->GetFiles(m_dir.Path(), "*.png"));
    EXPECT_EQ((StringList{"A.PNG", "a.png", "b.txt"}), Sorted(m_fs->GetFiles(m_dir.Path(), "*")));
    EXPECT_EQ((StringList{"other", "sub.png"}), Sorted(m_fs->GetDirectories(m_dir.Path())));
    // A missing folder gives an empty list instead of an error.
    EXPECT_TRUE(m_fs->GetFiles(m_dir / "missing", "*").empty());
    EXPECT_TRUE(m_fs->GetDirectories(m_dir / "missing").empty());

    // Backslashes read as "/"; the directory part comes back in front of every name.
    String windowsPattern = m_dir.Path() + "\\?.txt";
    EXPECT_EQ(StringList{m_dir / "b.txt"}, m_fs->FindFiles(windowsPattern));

    // Without a directory the pattern is looked up in the current one.
    char old[4096];
    ASSERT_NE(nullptr, getcwd(old, sizeof old));
    ASSERT_EQ(0, chdir(m_dir.Path().c_str()));
    const StringList found = m_fs->FindFiles("*.txt");
    // The current directory belongs to the whole process, so it is put back before the result is
    // checked.
    ASSERT_EQ(0, chdir(old));
    EXPECT_EQ(StringList{"b.txt"}, found);
}

TEST_F(FileSystemTest, RenameAndRemoveOfMissingFilesDoNotThrow)
{
    testsupport::LogCapture log;
    m_fs->Rename(m_dir / "missing", m_dir / "new");
    ASSERT_EQ(1u, log.Entries().size());
    EXPECT_EQ(logging::LOG_WARNING, log.Entries()[0].level);
    // Only the start of the text is compared, up to the colon that precedes the reason.
    EXPECT_EQ(0u, log.Entries()[0].text.find("Failed to rename \"" + (m_dir / "missing") +
                                             "\" to \"" + (m_dir / "new") + "\": "))
        << log.Entries()[0].text;

    // Cleared so that the next check sees only what Remove logs, which for a missing file is
    // nothing.
    log.Clear();
    m_fs->Remove(m_dir / "missing");
    EXPECT_TRUE(log.Entries().empty());

    WriteDiskFile(m_dir / "old", "x");
    m_fs->Rename(m_dir / "old", m_dir / "new");
    EXPECT_EQ(StringList{"new"}, m_fs->GetFiles(m_dir.Path(), "*"));
    m_fs->Remove(m_dir / "new");
    EXPECT_TRUE(m_fs->GetFiles(m_dir.Path(), "*").empty());
}

TEST_F(FileSystemTest, CreateDirectoriesMakesMissingParents)
{
    const String nested = m_dir / "a/b/c";
    m_fs->CreateDirectories(nested);
    EXPECT_TRUE(boost::filesystem::is_directory(nested));
    // A folder that already exists is no error, with or without a slash at the end.
    m_fs->CreateDirectories(nested + "/");
    m_fs->CreateDirectories(nested);

    // Below a plain file there can be no directory.
    WriteDiskFile(m_dir / "file", "x");
    testsupport::LogCapture log;
    // Caught by hand since only the start of the message is fixed; the reason after the colon is
    // left open.
    try
    {
        m_fs->CreateDirectories(m_dir / "file/sub");
        ADD_FAILURE() << "made a directory below a file";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_EQ(0u, String(e.what()).find("Failed to create directory \"" + (m_dir / "file/sub") +
                                            "\": "))
            << e.what();
    }
    EXPECT_EQ("x", ReadDiskFile(m_dir / "file"));
}

TEST(WildcardMatch, MatchesTheWholeText)
{
    // A star takes any run of characters, even none, and a question mark exactly one. "abcbd" fits
    // "*b?" only if the star passes over the first b: the second is followed by the single d. In
    // "abcb" nothing follows the last b, so it fails. The long row of a's with many stars and no b
    // would keep a matcher that tries every split busy for a very long time.
    const struct
    {
        const char* text;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"abc", "a*c", true},
        {"abc", "a?c", true},
        {"abc", "*", true},
        {"abc", "abc*", true},
        {"abc", "*abc", true},
        {"abc", "***", true},
        {"abc", "abc", true},
        {"abc", "ab", false},
        {"abc", "abcd", false},
        {"abc", "ABC", false},
        {"ab", "a?c", false},
        {"", "", true},
        {"", "*", true},
        {"", "**", true},
        {"", "?", false},
        {"", "a", false},
        {"a", "", false},
        {"A.PNG", "*.png", false},
        {"a.png", "*.png", true},
        {"shot_0002.png", "shot_????.png", true},
        {"axbxc", "a*b*c", true},
        {"abcbd", "*b?", true},
        {"abcb", "*b?", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*a*a*a*a*a*a*a*b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.matches, util::WildcardMatch(c.text, c.pattern))
            << '"' << c.text << "\" against \"" << c.pattern << '"';
}

} // namespace
