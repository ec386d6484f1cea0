/*
 * Exercises the archive class by writing archives and checking them with the unzip, zipinfo and
 * zip programs, then reading members back through the class itself. Added members reach the disk
 * when the archive is closed or its last shared pointer is released, so many tests use an inner
 * block to force the write before they look at the file. Archives that the class would not write
 * itself are made by patching header bytes or by building the whole file from Append calls. The
 * tests of the library wrapper change process-wide singleton state and therefore run in child
 * processes.
 */
#include "util/Zip.h"
#include "support/Crc32.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using testsupport::RunProgram;
using testsupport::ScratchDir;
using util::String;
using util::StringList;
using util::Zip;
using util::ZipException;

// Opening with these flags fails when the path already exists, so a test that reuses a path has to
// remove the file or open it with OPEN_TRUNCATE instead.
const int kCreateNew = Zip::OPEN_CREATE | Zip::OPEN_EXCLUSIVE;

// Bytes that no compressor shrinks much, so that sizes on disk follow the member sizes.
String NoiseBytes(size_t size, uint32_t seed)
{
    String bytes(size, '\0');
    for (char& c : bytes)
    {
        // A linear congruential step; unsigned overflow wraps by definition. The top byte is used
        // because the low bits of such a generator repeat after short periods. The same seed gives
        // the same bytes on every run.
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

String ReadMember(Zip& archive, const String& name)
{
    util::VectorPOD<char> bytes;
    archive.ReadFile(name, bytes);
    // Built from a pointer range, so zero bytes inside a member are kept.
    return String(bytes.begin(), bytes.end());
}

bool Exists(const String& path)
{
    return boost::filesystem::exists(path);
}

StringList Lines(const String& text)
{
    StringList lines;
    std::istringstream stream(text);
    // A newline at the end of the text yields no extra empty line, which lets a program's output
    // be compared directly with a list of names.
    for (String line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Whether "unzip -l" shows the member with that size.
bool ListedWithSize(const String& listing, const String& name, size_t size)
{
    // Compares only the first and last words of each line, the size and the name, and skips the
    // date and time between them. A member of 17 bytes matches a line that starts with 17 and ends
    // in mapp/hello.txt. A name containing a space would never match.
    for (const String& line : Lines(listing))
    {
        std::istringstream words(line);
        String first;
        String word;
        String last;
        words >> first;
        while (words >> word)
            last = word;
        if (first == std::to_string(size) && last == name)
            return true;
    }
    return false;
}

struct Member
{
    String name;
    String bytes;
};

// The framework builds a new fixture for each test, so files made by one test do not meet those of
// another. The tests that list the directory rely on finding only their own files there.
class ZipTest : public testing::Test
{
protected:
    ScratchDir m_dir;
};

TEST_F(ZipTest, ArchiveWrittenHereIsSoundForTheZipTools)
{
    // The sizes sit at the edges of a read chunk of 1048576 bytes: nothing, exactly one chunk, and
    // one byte more, which needs a second read. The last name has a folder part.
    const std::vector<Member> members = {
        {"empty.bin", ""},
        {"exact.bin", NoiseBytes(1048576, 1)},
        {"over.bin", NoiseBytes(1048577, 2)},
        {"mapp/hello.txt", "Hello ther world!"},
    };
    const String path = m_dir / "scene.vxz";
    {
        util::SharedPtr<Zip> archive = Zip::Open(path, kCreateNew);
        for (const Member& member : members)
        {
            // The archive keeps its own copy: the caller's buffer changes right after.
            String buffer = member.bytes;
            archive.Get()->AddFile(member.name, buffer.data(), buffer.size());
            std::fill(buffer.begin(), buffer.end(), '#');
        }
        // Dropping the first pointer must write nothing while this copy still holds the archive.
        // The file appears when the copy goes at the end of the block.
        util::SharedPtr<Zip> second = archive;
        archive = util::SharedPtr<Zip>();
        EXPECT_FALSE(Exists(path)) << "written before the last release";
    }
    ASSERT_TRUE(Exists(path));

    // This makes unzip unpack each member and compare its checksum, so the data is judged by a
    // program independent of the class under test.
    const testsupport::ProgramResult test = RunProgram({"unzip", "-t", path});
    EXPECT_EQ(0, test.exitCode) << test.output;
    EXPECT_NE(String::npos, test.output.find("No errors detected in compressed data of"))
        << test.output;

    const testsupport::ProgramResult list = RunProgram({"unzip", "-l", path});
    EXPECT_EQ(0, list.exitCode) << list.output;
    for (const Member& member : members)
        EXPECT_TRUE(ListedWithSize(list.output, member.name, member.bytes.size()))
            << member.name << " in\n"
            << list.output;

    // Prints bare names, one on a line, in the order of the central directory, which has to be the
    // order of adding.
    const testsupport::ProgramResult names = RunProgram({"zipinfo", "-1", path});
    EXPECT_EQ(0, names.exitCode) << names.output;
    EXPECT_EQ((StringList{"empty.bin", "exact.bin", "over.bin", "mapp/hello.txt"}),
              Lines(names.output));

    const testsupport::ProgramResult hello = RunProgram({"unzip", "-p", path, "mapp/hello.txt"});
    EXPECT_EQ("Hello ther world!", hello.output);

    // And back through this side, in the order of adding.
    util::SharedPtr<Zip> archive = Zip::Open(path, 0);
    StringList expectedNames;
    for (const Member& member : members)
    {
        expectedNames.push_back(member.name);
        EXPECT_EQ(member.bytes, ReadMember(*archive.Get(), member.name)) << member.name;
    }
    EXPECT_EQ(expectedNames, archive.Get()->GetContentList());
}

// The uncopied form reads the caller's bytes only as the archive closes.
TEST_F(ZipTest, AnUncopiedMemberHoldsItsBytesAsTheyAreAtTheClose)
{
    const String path = m_dir / "lasting.vxz";
    String text = NoiseBytes(70000, 3);
    // Keeps the original bytes, because text itself is changed between the adding and the closing.
    const String copied = text;
    util::SharedPtr<Zip> archive = Zip::Open(path, kCreateNew);
    // The archive holds on to the pointer, so text must neither be destroyed nor reallocated
    // before Close. A null pointer is accepted for a member of no bytes.
    archive->AddLastingFile("scene.vxn", text.data(), text.size());
    archive->AddLastingFile("empty.bin", nullptr, 0);
    archive->AddFile("copy.bin", text.data(), text.size());
    // Overwrites in place without moving the buffer. The uncopied member must show the change
    // afterwards, and the one added with AddFile must not.
    std::fill(text.begin(), text.begin() + 100, '#');
    archive->Close();

    const testsupport::ProgramResult test = RunProgram({"unzip", "-t", path});
    EXPECT_EQ(0, test.exitCode) << test.output;
    EXPECT_TRUE(RunProgram({"unzip", "-p", path, "scene.vxn"}).output == text);
    EXPECT_TRUE(RunProgram({"unzip", "-p", path, "copy.bin"}).output == copied);
    EXPECT_EQ((StringList{"scene.vxn", "empty.bin", "copy.bin"}),
              Lines(RunProgram({"zipinfo", "-1", path}).output));
}

TEST_F(ZipTest, ArchiveMadeByZipReadsBackWithoutRegardToCase)
{
    const String scene = "Scene.add(\"box\");\n";
    const String thumb = NoiseBytes(3000, 7);
    // Compressible and longer than three read chunks.
    const String texture(3 * 1048576 + 5, 'z');
    // Each stream is a temporary, closed at the end of its statement, so the files are complete
    // before the zip program reads them.
    std::ofstream(m_dir / "scene.vxn", std::ios::binary) << scene;
    std::ofstream(m_dir / "thumb.png", std::ios::binary) << thumb;
    std::ofstream(m_dir / "Big.PNG", std::ios::binary) << texture;
    const String path = m_dir / "made.vxz";
    // The -j option drops the folder part, so the members are called just scene.vxn, thumb.png and
    // Big.PNG, in the order given.
    const testsupport::ProgramResult made = RunProgram(
        {"zip", "-q", "-j", path, m_dir / "scene.vxn", m_dir / "thumb.png", m_dir / "Big.PNG"});
    ASSERT_EQ(0, made.exitCode) << made.output;

    util::SharedPtr<Zip> archive = Zip::Open(path, 0);
    Zip& zip = *archive.Get();
    // The list keeps the spelling stored in the archive; only the lookups below ignore case.
    EXPECT_EQ((StringList{"scene.vxn", "thumb.png", "Big.PNG"}), zip.GetContentList());
    const struct
    {
        const char* asked;
        const String& expected;
    } reads[] = {
        {"scene.vxn", scene}, {"SCENE.VXN", scene}, {"Thumb.Png", thumb}, {"big.png", texture}};
    for (const auto& read : reads)
    {
        EXPECT_TRUE(zip.HasFile(read.asked)) << read.asked;
        EXPECT_EQ(read.expected, ReadMember(zip, read.asked)) << read.asked;
    }
    EXPECT_FALSE(zip.HasFile("checksums.txt"));
}

TEST_F(ZipTest, OpenFailuresNameThePathAndTheCause)
{
    std::ofstream(m_dir / "text.txt") << "not a zip archive at all";
    // The last two rows open the same text file: without the exclusive flag its content is what
    // fails, with it the mere existence of the path does.
    const struct
    {
        String path;
        int flags;
        const char* cause;
    } cases[] = {
        {m_dir / "missing.vxz", 0, "file not found"},
        {m_dir / "text.txt", 0, "file not a zip archive"},
        {m_dir / "text.txt", kCreateNew, "file already exists"},
    };
    for (const auto& c : cases)
    {
        const String message = "Failed to open zip file \"" + c.path + "\": " + c.cause;
        // A new capture for each case, so that the count of exactly one entry below speaks of this
        // failure alone.
        testsupport::LogCapture log;
        try
        {
            Zip::Open(c.path, c.flags);
            ADD_FAILURE() << c.cause << ": nothing thrown";
        }
        catch (const ZipException& e)
        {
            EXPECT_EQ(message, e.what());
            // ZipException derives from BadDataException, so a handler for the base also catches
            // archive failures.
            EXPECT_NE(nullptr, dynamic_cast<const BadDataException*>(&e));
        }
        ASSERT_EQ(1u, log.Entries().size()) << c.cause;
        // A result of zero from find means that the entry starts with this text; what follows
        // "from" is left open.
        EXPECT_EQ(0u, log.Entries()[0].text.find("Exception thrown: " + message + " from "))
            << log.Entries()[0].text;
    }
    EXPECT_FALSE(Exists(m_dir / "missing.vxz"));

    const struct
    {
        int code;
        const char* text;
    } texts[] = {{10, "file already exists"},     {14, "out of memory"},
                 {9, "file not found"},           {19, "file not a zip archive"},
                 {11, "file could not be open"},  {5, "file could not be read"},
                 {4, "file could not be seeked"}, {0, "Unknown error"},
                 {21, "Unknown error"},           {-1, "Unknown error"}};
    // Codes without a text of their own, among them 0 and the negative one, must give the fallback
    // and not fail.
    for (const auto& t : texts)
        EXPECT_EQ(t.text, Zip::GetOpenErrorText(t.code)) << t.code;
}

TEST_F(ZipTest, MemberFailuresLeaveTheArchiveUsable)
{
    const String path = m_dir / "a.vxz";
    {
        util::SharedPtr<Zip> archive = Zip::Open(path, kCreateNew);
        Zip& zip = *archive.Get();
        // The lengths are passed separately and leave out the terminating zero: 5 bytes for
        // "first".
        zip.AddFile("scene.vxn", "first", 5);
        try
        {
            zip.AddFile("scene.vxn", "second", 6);
            ADD_FAILURE() << "a second member of the same name was taken";
        }
        catch (const ZipException& e)
        {
            EXPECT_EQ(0u, String(e.what()).find("Failed to add file \"scene.vxn\" to zip "
                                                "archive: "))
                << e.what();
        }
        // Adding must go on working after the refused duplicate, and the first member of that name
        // must keep its own bytes, as the reading below shows.
        zip.AddFile("thumb.png", "png", 3);
    }
    util::SharedPtr<Zip> archive = Zip::Open(path, 0);
    Zip& zip = *archive.Get();
    StringList names = zip.GetContentList();
    EXPECT_EQ("scene.vxn", names.front());
    EXPECT_EQ("thumb.png", names.back());
    EXPECT_EQ("first", ReadMember(zip, "scene.vxn"));

    util::VectorPOD<char> bytes;
    // Puts something in the buffer first, so that finding it empty later proves that the failed
    // read cleared it.
    bytes.push_back('x');
    try
    {
        zip.ReadFile("absent.png", bytes);
        ADD_FAILURE() << "absent member read";
    }
    catch (const ZipException& e)
    {
        EXPECT_EQ(0u, String(e.what()).find("Failed to open zip archive file \"absent.png\": "))
            << e.what();
        // The message has to be longer than its fixed beginning, which shows that a cause follows
        // without tying the test to its wording.
        EXPECT_GT(std::strlen(e.what()), std::strlen("Failed to open zip archive file "
                                                     "\"absent.png\": "));
    }
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ("png", ReadMember(zip, "thumb.png"));
}

TEST_F(ZipTest, DamagedMemberFailsToRead)
{
    const String content(5000, 'q');
    std::ofstream(m_dir / "plain.txt", std::ios::binary) << content;
    const String path = m_dir / "damaged.zip";
    // Stored without compression, so that the member's bytes can be found and changed.
    ASSERT_EQ(0, RunProgram({"zip", "-q", "-0", "-j", path, m_dir / "plain.txt"}).exitCode);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        String bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Finds the stored bytes themselves; with compression the run of 5000 letters would not
        // appear in the file.
        const size_t at = bytes.find(content);
        ASSERT_NE(String::npos, at);
        // The iterators above read the stream buffer directly and leave the stream usable at the
        // end of the file. A file stream also needs a seek between reading and writing.
        file.seekp(static_cast<std::streamoff>(at + 100));
        // One changed byte leaves the length and headers as they were, so only the checksum can
        // reveal the damage.
        file.put('X');
    }
    util::SharedPtr<Zip> archive = Zip::Open(path, 0);
    try
    {
        ReadMember(*archive.Get(), "plain.txt");
        ADD_FAILURE() << "damaged member read";
    }
    catch (const ZipException& e)
    {
        EXPECT_EQ("Failed to read zip archive file \"plain.txt\": CRC error", String(e.what()));
    }
    // The member was closed: the archive still answers.
    EXPECT_TRUE(archive.Get()->HasFile("plain.txt"));
}

TEST_F(ZipTest, FailedCloseIsReportedAndTheOldArchiveSurvives)
{
    const String path = m_dir / "scene.vxz";
    {
        util::SharedPtr<Zip> old = Zip::Open(path, kCreateNew);
        old.Get()->AddFile("old.txt", "old scene", 9);
    }
    // Noise stays near 1 MiB after compression, far beyond the limit of 65536 bytes set below.
    // Compressible data might fit and let the close succeed.
    const String big = NoiseBytes(1048576, 3);
    // Reported to the owner by Close, and to the log by the last release.
    for (const bool explicitClose : {true, false})
    {
        // Lives outside the inner block, so it also records what the release of the archive logs
        // at that block's end.
        testsupport::LogCapture log;
        {
            // Declared first, so that it still holds when the archive is released.
            testsupport::FileSizeLimit limit(65536);
            util::SharedPtr<Zip> archive = Zip::Open(path, Zip::OPEN_CREATE | Zip::OPEN_TRUNCATE);
            archive.Get()->AddFile("new.bin", big.data(), big.size());
            if (explicitClose)
            {
                try
                {
                    archive.Get()->Close();
                    ADD_FAILURE() << "close reported success";
                }
                catch (const ZipException& e)
                {
                    EXPECT_EQ(0u, String(e.what()).find("Failed to close zip archive: "))
                        << e.what();
                }
                // After a failed Close the archive counts as closed: asking for its list throws,
                // while HasFile just answers no.
                EXPECT_THROW(archive.Get()->GetContentList(), ZipException);
                EXPECT_FALSE(archive.Get()->HasFile("new.bin"));
            }
        }
        // A release has no caller to throw to, so the same message must arrive as an error in the
        // log.
        if (!explicitClose)
        {
            ASSERT_FALSE(log.Entries().empty());
            EXPECT_EQ(logging::LOG_ERROR, log.Entries().back().level);
            EXPECT_EQ(0u, log.Entries().back().text.find("Failed to close zip archive: "))
                << log.Entries().back().text;
        }
        // The earlier archive must still be whole in both rounds, and the second round depends on
        // it surviving the first.
        util::SharedPtr<Zip> archive = Zip::Open(path, 0);
        EXPECT_EQ(StringList{"old.txt"}, archive.Get()->GetContentList()) << explicitClose;
        EXPECT_EQ("old scene", ReadMember(*archive.Get(), "old.txt")) << explicitClose;
        // No temporary file is left beside it.
        size_t entries = 0;
        // Counts the directory's entries; only scene.vxz may remain.
        for (boost::filesystem::directory_iterator it(m_dir.Path()), end; it != end; ++it)
            ++entries;
        EXPECT_EQ(1u, entries) << explicitClose;
    }
}

TEST_F(ZipTest, ReplacingAnArchiveWritesOnlyTheNewMembers)
{
    const String path = m_dir / "scene.vxz";
    {
        util::SharedPtr<Zip> old = Zip::Open(path, kCreateNew);
        old.Get()->AddFile("old.txt", "old", 3);
    }
    {
        // With OPEN_TRUNCATE the archive starts without the members already on disk, so old.txt is
        // not carried over.
        util::SharedPtr<Zip> archive = Zip::Open(path, Zip::OPEN_CREATE | Zip::OPEN_TRUNCATE);
        archive.Get()->AddFile("new.txt", "new", 3);
        archive.Get()->Close();
    }
    util::SharedPtr<Zip> archive = Zip::Open(path, 0);
    EXPECT_EQ(StringList{"new.txt"}, archive.Get()->GetContentList());
}

TEST_F(ZipTest, NewArchiveIsSavedAsEveryOtherFile)
{
    namespace fs = boost::filesystem;
    const String target = m_dir / "real.vxz";
    {
        util::SharedPtr<Zip> old = Zip::Open(target, kCreateNew);
        old.Get()->AddFile("old.txt", "old", 3);
    }
    // Gives the old file a mode that a newly created one would be unlikely to have, so that
    // keeping it can be checked after the replacement.
    chmod(target.c_str(), 0640);
    fs::create_symlink("real.vxz", m_dir / "link.vxz");
    // Left by a process killed while it saved, by its own write and by the zip library's.
    const String ended = std::to_string(testsupport::EndedProcessId());
    // Both names carry the number of a process that has ended, which marks the files as abandoned.
    // The directory listing further down expects them to be gone after the save.
    const StringList stale = {"real.vxz." + ended + ".tmp", "real.vxz." + ended + ".tmp.x1y2z3"};
    for (const String& name : stale)
        std::ofstream(m_dir / name) << "half an archive";

    // The exclusive flag has to look through the link: the target exists, so the open fails, and
    // the message names the link as it was asked for.
    try
    {
        Zip::Open(m_dir / "link.vxz", kCreateNew);
        ADD_FAILURE() << "the link's target was taken for free";
    }
    catch (const ZipException& e)
    {
        EXPECT_EQ("Failed to open zip file \"" + (m_dir / "link.vxz") + "\": file already exists",
                  String(e.what()));
    }
    {
        util::SharedPtr<Zip> archive =
            Zip::Open(m_dir / "link.vxz", Zip::OPEN_CREATE | Zip::OPEN_TRUNCATE);
        archive.Get()->AddFile("new.txt", "new", 3);
        // A second, separate open of the target while the new archive is still pending must see
        // the old content, since the replacement happens at the close.
        EXPECT_EQ("old", ReadMember(*Zip::Open(target, 0).Get(), "old.txt"))
            << "replaced before the close";
    }
    // The save must replace the file behind the link. Writing over the link itself would leave a
    // plain file here and the target unchanged.
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.vxz"));
    struct stat status;
    ASSERT_EQ(0, stat(target.c_str(), &status));
    // The mask removes the file type from the mode and keeps the permission bits.
    EXPECT_EQ(0640u, status.st_mode & 07777);
    EXPECT_EQ("new", ReadMember(*Zip::Open(target, 0).Get(), "new.txt"));
    StringList names;
    for (fs::directory_iterator it(m_dir.Path()), end; it != end; ++it)
        names.push_back(it->path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((StringList{"link.vxz", "real.vxz"}), names);

    // The zip library writes no archive without members: the old one stays as it was.
    Zip::Open(target, Zip::OPEN_CREATE | Zip::OPEN_TRUNCATE);
    EXPECT_EQ("new", ReadMember(*Zip::Open(target, 0).Get(), "new.txt"));
}

uint32_t ReadLittle32(const String& bytes, size_t at)
{
    // Goes from the highest byte down, shifting what it has each time: the bytes 00 00 10 00 give
    // 0x00100000, or 1048576. The cast to unsigned char keeps bytes above 0x7F from being
    // sign-extended. All four bytes must lie inside the string.
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

uint16_t ReadLittle16(const String& bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

void WriteLittle32(String& bytes, size_t at, uint32_t value)
{
    // Overwrites four bytes, lowest first, and never changes the string's length, so offsets found
    // earlier remain valid: 3 becomes 03 00 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Makes the archive's local and central headers of the member state another unpacked size,
// as a hostile archive would.
void StateSize(const String& path, const String& member, uint32_t size)
{
    String bytes = testsupport::ReadDiskFile(path);
    int patched = 0;
    // The two kinds of header hold the same fields at different distances from their signature:
    // the unpacked size is at 22 in a local header and at 24 in a central one, the name at 30 and
    // at 46.
    const struct
    {
        const char* signature;
        size_t sizeAt;
        size_t nameLengthAt;
        size_t nameAt;
    } headers[] = {{"PK\x03\x04", 22, 26, 30}, {"PK\x01\x02", 24, 28, 46}};
    for (const auto& header : headers)
        for (size_t at = bytes.find(header.signature); at != String::npos;
             at = bytes.find(header.signature, at + 4))
        {
            const uint16_t nameLength = ReadLittle16(bytes, at + header.nameLengthAt);
            // Compares the whole name with the length stated in the header, so neither another
            // member nor one whose name merely starts the same way is patched.
            if (bytes.compare(at + header.nameAt, nameLength, member) != 0)
                continue;
            // A size with the top bit set would stand for one kept in a 64-bit extra field, and
            // patching this field would then not change what is read.
            ASSERT_EQ(0u, ReadLittle32(bytes, at + header.sizeAt) >> 31) << "a ZIP64 size";
            WriteLittle32(bytes, at + header.sizeAt, size);
            ++patched;
        }
    // Expects one local and one central header. A failed assertion leaves this function before the
    // file is rewritten, but the calling test continues.
    ASSERT_EQ(2, patched) << member;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(ZipTest, MembersWhoseSizeIsTooLargeOrNotTheStatedOneAreRefused)
{
    const uint64_t limit = Zip::MAX_MEMBER_SIZE;
    EXPECT_EQ(uint64_t(256) << 20, limit);
    // One MiB of zeros packs to a kilobyte; the headers then say what the rows say. A member
    // of a gigabyte is not among them: it passes the archive's limit, which refuses it whole.
    const String zeros(1048576, '\0');
    // Each member really holds 1048576 bytes. One states more than the limit, one states less than
    // it holds, and one states twice as much, which gives three different causes.
    const struct
    {
        const char* name;
        uint64_t stated;
        const char* cause;
    } rows[] = {
        {"over.bin", limit + 1, "its size of 268435457 bytes passes the limit of 268435456 bytes"},
        {"short.bin", 3, "the data runs past its stated size of 3 bytes"},
        {"long.bin", 2 * 1048576, "the data ends before its stated size of 2097152 bytes"},
    };
    const String path = m_dir / "hostile.vxz";
    {
        util::SharedPtr<Zip> archive = Zip::Open(path, kCreateNew);
        for (const auto& row : rows)
            archive.Get()->AddFile(row.name, zeros.data(), zeros.size());
        archive.Get()->AddFile("small.txt", "abc", 3);
    }
    for (const auto& row : rows)
        StateSize(path, row.name, static_cast<uint32_t>(row.stated));

    // The open itself succeeds: the stated sizes add up to 270532615 bytes, below the archive
    // limit of 536870912, so each refusal comes from reading the member.
    util::SharedPtr<Zip> archive = Zip::Open(path, 0);
    for (const auto& row : rows)
    {
        util::VectorPOD<char> bytes;
        bytes.push_back('x');
        const String prefix = "Failed to read zip archive file \"" + String(row.name) + "\": ";
        try
        {
            archive.Get()->ReadFile(row.name, bytes);
            ADD_FAILURE() << row.name << ": read";
        }
        catch (const ZipException& e)
        {
            EXPECT_EQ(prefix + row.cause, e.what()) << row.name;
        }
        EXPECT_TRUE(bytes.empty()) << row.name;
        // The buffer follows the stated size; the huge ones are refused before any is made.
        const uint64_t allowed = row.stated > limit ? 1 : row.stated;
        // The lower bound of 2 is the capacity that the earlier append of one byte already gave
        // the buffer. For the oversized member this proves that nothing more was allocated.
        EXPECT_LE(bytes.capacity(), std::max<uint64_t>(allowed, 2)) << row.name;
    }
    // The member was closed on every path: the archive reads on.
    util::VectorPOD<char> bytes;
    archive.Get()->ReadFile("small.txt", bytes);
    EXPECT_EQ("abc", String(bytes.begin(), bytes.end()));
    // A good member gets a buffer of exactly its stated size.
    EXPECT_EQ(3u, bytes.capacity());
}

TEST_F(ZipTest, MemberNamesThatLeaveTheSceneFolderAreNotRegistered)
{
    // The third name goes down one folder and up two, so it ends outside although it starts with
    // an ordinary folder. Only the last name stays inside.
    const StringList names = {"../evil.png", "/etc/evil.png", "mapp/../../evil.png", "good.png"};
    const String path = m_dir / "hostile.vxz";
    {
        util::SharedPtr<Zip> archive = Zip::Open(path, kCreateNew);
        for (const String& name : names)
            archive.Get()->AddFile(name, name.data(), name.size());
    }
    // A singleton shared with other tests in the process, so the extra files are cleared before
    // this test and again at its end.
    util::FileSystem* fs = util::FileSystem::GetInstance();
    fs->ClearExtraFiles();
    testsupport::LogCapture log;
    util::SharedPtr<Zip> archive = Zip::Open(path, 0);
    // The archive itself takes and lists all four names unchanged; the refusal happens later, in
    // AddExtraFile.
    ASSERT_EQ(names, archive.Get()->GetContentList());
    for (const String& name : names)
    {
        util::VectorPOD<char> bytes;
        archive.Get()->ReadFile(name, bytes);
        fs->AddExtraFile(name, bytes.data(), bytes.size(), path);
    }
    for (const String& name : names)
    {
        const bool good = name == "good.png";
        EXPECT_EQ(good, fs->Exists(name, true)) << name;
        // The log must hold the refusal for each bad name and must not hold one for the good name.
        EXPECT_EQ(!good, log.Contains("Refused file \"" + name + "\" of archive \"" + path +
                                      "\": its name leads out of the scene folder"))
            << name;
    }
    fs->ClearExtraFiles();
}

// Little-endian, padded with zero bytes past the fourth.
void Append(String& bytes, uint32_t value, int size)
{
    // Shifting a 32-bit value by 32 or more is undefined, hence the zero from the fifth byte on. A
    // size of 8 with the value 44 gives 2C and seven zeros. A size below 4 drops the higher bytes.
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>(i < 4 ? value >> (8 * i) : 0);
}

// The part that a member's local and central headers share: version 2.0 needed, no flags,
// stored, 1 January 1980, the checksum, both sizes and the name's length, no extra field.
String SharedHeader(const Member& member)
{
    const uint32_t size = static_cast<uint32_t>(member.bytes.size());
    String header;
    Append(header, 20, 2);
    // The flags, the method and the time, two bytes each. Method zero means stored, which is why
    // both sizes below are the same.
    Append(header, 0, 2 + 2 + 2);
    // A packed date: the day in the low five bits, the month above it, the years since 1980 on
    // top. 0x21 is month 1, day 1, year 0.
    Append(header, 0x21, 2);
    Append(header, testsupport::Crc32(member.bytes.data(), member.bytes.size()), 4);
    Append(header, size, 4);
    Append(header, size, 4);
    Append(header, static_cast<uint32_t>(member.name.size()), 2);
    Append(header, 0, 2);
    // These are 26 bytes. With the signature they make the 30 bytes of a local header; the central
    // one adds its own fields to reach 46.
    return header;
}

// An archive of stored (unpacked) members written byte by byte: many members fast, without
// a compressor made for each.
String StoredArchive(const std::vector<Member>& members)
{
    String local;
    String central;
    for (const Member& member : members)
    {
        // Taken before anything of this member is appended, because the central entry must point
        // at the start of its local header.
        const uint32_t offset = static_cast<uint32_t>(local.size());
        // Written lowest byte first, this comes out as 50 4B 03 04, the "PK" signature that
        // StateSize searches for.
        Append(local, 0x04034b50, 4);
        local += SharedHeader(member) + member.name + member.bytes;
        // Made by version 2.0; no comment, first disk, no attributes.
        Append(central, 0x02014b50, 4);
        Append(central, 20, 2);
        central += SharedHeader(member);
        Append(central, 0, 2 + 2 + 2 + 4);
        Append(central, offset, 4);
        central += member.name;
    }
    String end;
    Append(end, 0x06054b50, 4);
    Append(end, 0, 2 + 2);
    // The count on this disk, then the total. Two bytes hold up to 65535; 65536 would be written
    // as zero, so WithZip64End replaces this record for such an archive.
    Append(end, static_cast<uint32_t>(members.size()), 2);
    Append(end, static_cast<uint32_t>(members.size()), 2);
    Append(end, static_cast<uint32_t>(central.size()), 4);
    // The central directory follows the local part directly, so the length of the one is the
    // offset of the other.
    Append(end, static_cast<uint32_t>(local.size()), 4);
    Append(end, 0, 2);
    // The end record is 22 bytes long, as it has no comment. WithZip64End counts on that length to
    // find it.
    return local + central + end;
}

TEST_F(ZipTest, EveryMemberOfAFullArchiveIsFoundByName)
{
    // The most members an archive holds without its 64-bit extension, and two names that
    // differ only in case: the first one is found, as by the zip library itself.
    const int count = 65535;
    std::vector<Member> members;
    // Makes 65534 numbered members, 0 to 65533; the one added after the loop brings the total to
    // 65535.
    for (int i = 0; i < count - 1; ++i)
        members.push_back({"m/" + std::to_string(i) + ".txt", std::to_string(i)});
    members.push_back({"M/0.TXT", "upper"});
    const String path = m_dir / "many.vxz";
    std::ofstream(path, std::ios::binary) << StoredArchive(members);
    // Has unzip confirm that the handmade archive is valid before the class is judged by it.
    ASSERT_EQ(0, RunProgram({"unzip", "-tq", path}).exitCode);

    util::SharedPtr<Zip> archive = Zip::Open(path, 0);
    Zip& zip = *archive.Get();
    EXPECT_EQ(size_t(count), zip.GetContentList().size());
    // Failures are counted instead of checked one by one, so a broken lookup gives one message and
    // not tens of thousands.
    size_t wrong = 0;
    for (int i = 0; i < count - 1; ++i)
    {
        const String text = std::to_string(i);
        // Asks in a case that no numbered member uses. For 0 the spelling "M/0.TXT" exists
        // exactly, yet the earlier "m/0.txt" must win and give "0", not "upper".
        if (!zip.HasFile("M/" + text + ".TXT") || ReadMember(zip, "M/" + text + ".Txt") != text)
            ++wrong;
    }
    EXPECT_EQ(0u, wrong);
    EXPECT_EQ("0", ReadMember(zip, "M/0.TXT"));
    // One past the last number used, so a name that looks right but is absent is still refused.
    EXPECT_FALSE(zip.HasFile("m/65534.txt"));
}

// The archive at path made into one whose count central entries all lead to its one member
// "m000", each named "m" + three digits and stating size bytes: the shape of an archive that
// unpacks a small file to gigabytes.
void ShareTheMember(const String& path, int count, uint32_t size)
{
    const String bytes = testsupport::ReadDiskFile(path);
    // The archive has one member, so the first central signature starts the only entry, and the
    // end record is searched from the back.
    const size_t central = bytes.find("PK\x01\x02");
    const size_t end = bytes.rfind("PK\x05\x06");
    ASSERT_NE(String::npos, central);
    ASSERT_NE(String::npos, end);
    String entry = bytes.substr(central, end - central);
    // The name begins 46 bytes into the entry. It is checked because the loop below overwrites
    // just these four bytes.
    ASSERT_EQ(0, entry.compare(46, 4, "m000"));
    WriteLittle32(entry, 24, size);
    String entries;
    for (int i = 0; i < count; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "m%03d", i);
        // The new name is as long as the old one, so the stated name length stays right, provided
        // count is at most 1000. The offset of the local header is copied along, which makes all
        // entries lead to the same data.
        entries += entry.substr(0, 46) + name + entry.substr(50);
    }
    String tail = bytes.substr(end);
    // The end record holds the count twice, for this disk and in total, each with the low byte
    // first: 200 becomes C8 00.
    tail[8] = tail[10] = char(count & 0xFF);
    tail[9] = tail[11] = char(count >> 8);
    // Only the size of the central directory has changed. Its offset stays correct because the
    // part before it is written back as it was.
    WriteLittle32(tail, 12, static_cast<uint32_t>(entries.size()));
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << bytes.substr(0, central) + entries + tail;
}

// The archive with its end record replaced by the 64-bit one, its locator and an end record
// that leads to them: the form of an archive of more than 65535 members.
String WithZip64End(const String& archive, uint64_t count)
{
    // Assumes an end record without a comment, as StoredArchive writes it, and takes the
    // directory's size and offset from it before it is dropped.
    const size_t end = archive.size() - 22;
    const uint32_t centralSize = ReadLittle32(archive, end + 12);
    const uint32_t centralOffset = ReadLittle32(archive, end + 16);
    String tail;
    Append(tail, 0x06064b50, 4);
    // The number of bytes that follow this field in the record: 2 + 2 + 4 + 4 + 8 + 8 + 8 + 8 =
    // 44.
    Append(tail, 44, 8);
    Append(tail, 45, 2);
    Append(tail, 45, 2);
    Append(tail, 0, 4 + 4);
    // The count for this disk and the total, each written as two 32-bit halves because Append
    // takes no wider value.
    for (int twice = 0; twice < 2; ++twice)
    {
        Append(tail, static_cast<uint32_t>(count), 4);
        Append(tail, static_cast<uint32_t>(count >> 32), 4);
    }
    Append(tail, centralSize, 8);
    Append(tail, centralOffset, 8);
    Append(tail, 0x07064b50, 4);
    Append(tail, 0, 4);
    // The locator points at the 64-bit record, which now begins where the old end record stood.
    Append(tail, static_cast<uint32_t>(end), 8);
    Append(tail, 1, 4);
    Append(tail, 0x06054b50, 4);
    Append(tail, 0, 2 + 2);
    // All bits set in both counts tells the reader to take them from the 64-bit record.
    Append(tail, 0xFFFF, 2);
    Append(tail, 0xFFFF, 2);
    Append(tail, centralSize, 4);
    Append(tail, centralOffset, 4);
    Append(tail, 0, 2);
    return archive.substr(0, end) + tail;
}

// Entries that share one member each count with their stated size, and too many members are
// refused: the archive is refused when it is opened, from its central directory, before any
// member is read.
TEST_F(ZipTest, ArchivesThatUnpackPastTheLimitsAreRefusedWhenOpened)
{
    EXPECT_EQ(uint64_t(512) << 20, Zip::MAX_ARCHIVE_SIZE);
    // 255 MiB is below the 256 MiB allowed to one member, so these rows can fail only by their
    // sum. Two make 510 MiB, under the limit of 512; three make 765.
    const uint32_t shared = 255u << 20;
    const String tooLarge = "its members unpack to more than the limit of 536870912 bytes";
    const struct
    {
        const char* row;
        int entries;
        uint32_t statedSize;
        // Empty when the archive opens.
        String cause;
    } rows[] = {
        {"200 entries of 255 MiB", 200, shared, tooLarge},
        {"3 entries of 255 MiB", 3, shared, tooLarge},
        {"2 entries of 255 MiB", 2, shared, ""},
        {"one entry of a GiB", 1, 1u << 30, tooLarge},
    };
    const String zeros(1048576, '\0');
    for (const auto& row : rows)
    {
        const String path = m_dir / "shared.vxz";
        // The rows share one path, and kCreateNew would refuse it while the previous row's file is
        // there.
        boost::filesystem::remove(path);
        // The temporary pointer is released at the end of this statement, so the archive is on
        // disk before ShareTheMember reads it.
        Zip::Open(path, kCreateNew).Get()->AddFile("m000", zeros.data(), zeros.size());
        ShareTheMember(path, row.entries, row.statedSize);
        testsupport::LogCapture log;
        try
        {
            const util::SharedPtr<Zip> archive = Zip::Open(path, 0);
            // Reached when the open succeeded, so this fails for a row that expected a refusal. In
            // the other direction, an unexpected refusal fails in the handler, where the message
            // would have to end without a cause.
            EXPECT_EQ("", row.cause) << row.row << ": opened";
            EXPECT_EQ(size_t(row.entries), archive.Get()->GetContentList().size()) << row.row;
        }
        catch (const ZipException& e)
        {
            EXPECT_EQ("Failed to open zip file \"" + path + "\": " + row.cause, e.what())
                << row.row;
        }
    }

    std::vector<Member> members;
    // Runs up to and including the limit, which gives 65536 members, one too many. They are empty,
    // so only their number can be the reason for the refusal.
    for (int i = 0; i <= Zip::MAX_MEMBER_COUNT; ++i)
        members.push_back({std::to_string(i), ""});
    const String crowded = m_dir / "crowded.vxz";
    std::ofstream(crowded, std::ios::binary)
        << WithZip64End(StoredArchive(members), members.size());
    testsupport::LogCapture log;
    try
    {
        Zip::Open(crowded, 0);
        ADD_FAILURE() << "65536 members opened";
    }
    catch (const ZipException& e)
    {
        EXPECT_EQ("Failed to open zip file \"" + crowded +
                      "\": it holds 65536 members, more than the limit of 65535",
                  e.what());
    }
}

// Runs checks that change the process's singleton in a child process of their own, which
// starts without a wrapper; the child reports a failed check on standard error and with its
// exit code.
#define EXPECT_IN_CHILD(body)                                                                      \
    EXPECT_EXIT(                                                                                   \
        {                                                                                          \
            util::Singleton<util::ZipWrapper>::s_instance = util::SharedPtr<util::ZipWrapper>();   \
            util::Singleton<util::ZipWrapper>::s_created = 0;                                      \
            testsupport::LogCapture log;                                                           \
            bool ok = true;                                                                        \
            body;                                                                                  \
            _exit(ok ? 0 : 1);                                                                     \
        },                                                                                         \
        testing::ExitedWithCode(0), "")

// The exception's type and text of opening an archive, as "Type: text".
String OpenFailure()
{
    // The path does not exist, so a ZipException is what comes back when the library has loaded.
    // Its handler must stand before the one for BadDataException: the first matching handler is
    // taken, and the base would hide the derived type.
    try
    {
        Zip::Open("/nonexistent/x.vxz", 0);
    }
    catch (const BadCoderException& e)
    {
        return String("BadCoderException: ") + e.what();
    }
    catch (const ZipException& e)
    {
        return String("ZipException: ") + e.what();
    }
    catch (const BadDataException& e)
    {
        return String("BadDataException: ") + e.what();
    }
    return "nothing";
}

bool Check(bool condition, const String& what)
{
    // Returns the condition so that callers can gather results with &=, which does not stop at a
    // failure: the later checks still run and print their own lines.
    if (!condition)
        fprintf(stderr, "check failed: %s\n", what.c_str());
    return condition;
}

TEST(ZipWrapper, LibraryThatCannotBeLoaded)
{
    // The name is set before the first open, which is what loads the library. The body is a macro
    // argument, so a comma outside parentheses, even one within braces, would split it. Afterwards
    // no half-made instance may remain in the singleton.
    EXPECT_IN_CHILD({
        util::ZipWrapper::SetLibraryName("libvexo-no-such-library.so");
        const String failure = OpenFailure();
        ok &= Check(failure == "BadDataException: Failed to load libvexo-no-such-library.so. "
                               "This is very strange. Please send a mail to "
                               "support@vexo.example with Logfile.txt, found in your Vexo "
                               "installation directory.",
                    failure);
        ok &= Check(!util::Singleton<util::ZipWrapper>::s_instance.Get(), "instance left");
    });
}

TEST(ZipWrapper, LibraryThatLacksAFunction)
{
    // The C library can be loaded but has none of the zip functions, so the failure comes from
    // looking them up and not from loading.
    EXPECT_IN_CHILD({
        util::ZipWrapper::SetLibraryName("libc.so.6");
        const String failure = OpenFailure();
        ok &= Check(failure == "BadDataException: Broken libc.so.6!", failure);
        ok &= Check(!log.Entries().empty() &&
                        log.Entries().back().text.find("Exception thrown: Broken libc.so.6! "
                                                       "from ") == 0,
                    "not logged");
        ok &= Check(!util::Singleton<util::ZipWrapper>::s_instance.Get(), "instance left");
    });
}

TEST(ZipWrapper, UseAfterReleaseIsAPhoenix)
{
    // The first open has to create the wrapper. Then only the instance is dropped while s_created
    // is left alone, so the next use is recognised as one after the release and throws instead of
    // creating a second wrapper.
    EXPECT_IN_CHILD({
        ok &= Check(OpenFailure().find("ZipException: ") == 0, "the library did not load");
        util::Singleton<util::ZipWrapper>::s_instance = util::SharedPtr<util::ZipWrapper>();
        const String failure = OpenFailure();
        ok &= Check(failure == "BadCoderException: Phoenix singleton detected: " +
                                   String(typeid(util::ZipWrapper).name()),
                    failure);
    });
}

TEST(ZipWrapper, ArchiveClosedAfterTheReleaseWritesNothing)
{
    // Made outside the child's body. The child leaves through _exit, which runs no destructors, so
    // this object is destroyed only in the parent.
    ScratchDir dir;
    const String path = dir / "late.vxz";
    // The archive outlives the wrapper it needs for writing. Its release must not throw: it logs
    // the failure, and the path stays absent.
    EXPECT_IN_CHILD({
        util::SharedPtr<Zip> archive = Zip::Open(path, kCreateNew);
        archive.Get()->AddFile("scene.vxn", "x", 1);
        util::Singleton<util::ZipWrapper>::s_instance = util::SharedPtr<util::ZipWrapper>();
        archive = util::SharedPtr<Zip>();
        ok &=
            Check(log.Contains("An unknown error occurred when closing zip archive"), "not logged");
        ok &= Check(!Exists(path), "written");
    });
}

} // namespace
