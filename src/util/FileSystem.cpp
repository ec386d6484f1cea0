/*
 * Reads, writes, lists and names files on disk, and keeps a table of in-memory files that can
 * stand in for them. ReadFile and Exists consult that table first when the caller allows it,
 * through one shared lookup that works on names relative to the work directory. Both write methods
 * go through a temporary file that replaces the target only after a complete write. Text reading
 * passes each piece through a collector that cuts lines at NUL bytes, and the listing methods
 * filter names with WildcardMatch.
 */
#include "util/FileSystem.h"

#include "util/Assert.h"
#include "util/FILEWrapper.h"
#include "util/FileReplacement.h"
#include "util/LexCast.h"
#include "util/Random.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace util
{

namespace
{

const size_t kReadChunk = 32768;

// Writes to a temporary file and renames it over the target only when every byte reached it.
void WriteViaTemporary(const String& path, const void* data, size_t size, const char* mode)
{
    FileReplacement replacement(path);
    {
        // The inner block closes the file before Commit syncs and renames it by path. Flush comes
        // first because closing reports no error. An exception in the block skips Commit, and the
        // destructor of replacement then removes the temporary file.
        FILEWrapper file(replacement.GetTemporaryPath(), mode);
        file.Write(data, size);
        file.Flush();
    }
    replacement.Commit();
}

// Collects a text file's pieces. A NUL byte ends its line: the rest of the line is left out,
// with a warning, and the line feed stays so that the next line does not run on into it.
class TextCollector
{
public:
    explicit TextCollector(const String& path) : m_path(path) {}

    // May be called with pieces split at any byte, since the cut state carries over between calls.
    // The bytes "ab", NUL, "cd", line feed, "ef" become "ab", line feed, "ef" however they are
    // divided.
    void Append(const char* begin, const char* end)
    {
        while (begin != end)
        {
            if (m_inCutLine)
            {
                begin = FindOrEnd(begin, end, '\n');
                // Without a line feed the whole piece is dropped and the cut goes on into the next
                // one. Otherwise begin stands on the line feed itself, and the next round copies
                // it.
                m_inCutLine = begin == end;
                continue;
            }
            const char* nul = FindOrEnd(begin, end, '\0');
            m_text.append(begin, nul);
            if (nul == end)
                return;
            // The text before the NUL is already appended, which CurrentLine needs to count up to
            // this line.
            logging::Log(logging::LOG_WARNING, "NUL byte in " + m_path + " line " +
                                                   ToString(CurrentLine()) +
                                                   ": the rest of the line is left out");
            m_inCutLine = true;
            begin = nul + 1;
        }
    }

    void Reserve(size_t size) { m_text.reserve(size); }
    String Take() { return std::move(m_text); }

private:
    static const char* FindOrEnd(const char* begin, const char* end, char byte)
    {
        const void* found = std::memchr(begin, byte, size_t(end - begin));
        return found ? static_cast<const char*>(found) : end;
    }

    // Every line before the current one left exactly one line feed in the text, cut or not;
    // they are counted only when a warning needs them.
    size_t CurrentLine()
    {
        // Counting resumes where the last warning stopped, so a file with many NUL bytes is not
        // scanned from the start each time.
        m_lineNumber += size_t(std::count(m_text.begin() + m_countedSize, m_text.end(), '\n'));
        m_countedSize = m_text.size();
        return m_lineNumber;
    }

    // Only a reference: the path given to the constructor must outlive the collector.
    const String& m_path;
    String m_text;
    bool m_inCutLine = false;
    size_t m_lineNumber = 1;
    size_t m_countedSize = 0;
};

// Absolute ("/x", "\\x", "C:x") or with a ".." part, in either kind of separator.
bool LeavesItsFolder(const String& name)
{
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return true;
    // The cast is needed because isalpha is undefined for negative char values, which bytes above
    // 127 can be.
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return true;
    for (size_t start = 0;;)
    {
        const size_t end = name.find_first_of("/\\", start);
        const size_t length = (end == String::npos ? name.size() : end) - start;
        // Whole parts are compared, so "a..b" and "..." pass while "x/../y" does not. After a
        // trailing separator start equals the size, which find_first_of and compare accept as an
        // empty part.
        if (name.compare(start, length, "..") == 0)
            return true;
        if (end == String::npos)
            return false;
        start = end + 1;
    }
}

String FourDigits(int n)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", n);
    return digits;
}

String LowerHex(uint32_t value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%x", static_cast<unsigned>(value));
    return digits;
}

} // namespace

bool WildcardMatch(const char* text, const char* pattern)
{
    // Greedy walk that remembers the last "*": the same answer as trying every split, without
    // the exponential cost of patterns with many stars.
    const char* starPattern = nullptr;
    const char* starText = nullptr;
    while (*text)
    {
        // The star is tested before the literal match, so a "*" in the text cannot use up a "*" of
        // the pattern as an ordinary character.
        if (*pattern == '*')
        {
            starPattern = pattern++;
            starText = text;
        }
        else if (*pattern == '?' || (*pattern && *pattern == *text))
        {
            ++pattern;
            ++text;
        }
        else if (starPattern)
        {
            // On a mismatch the last star takes one more character and matching restarts behind
            // it. For "aab" and "*ab" the first try fails at the second "a"; the star then takes
            // the first "a" and the rest fits.
            pattern = starPattern + 1;
            text = ++starText;
        }
        else
        {
            return false;
        }
    }
    // The text is used up: leftover stars match the empty run, while anything else left in the
    // pattern means no match.
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

FileSystem::FileSystem() = default;

FileSystem::~FileSystem() = default;

void FileSystem::AddExtraFile(const String& name, const void* data, size_t size,
                              const String& archivePath)
{
    if (LeavesItsFolder(name))
    {
        logging::Log(logging::LOG_WARNING, "Refused file \"" + name + "\" of archive \"" +
                                               archivePath +
                                               "\": its name leads out of the "
                                               "scene folder");
        return;
    }
    logging::Log(logging::LOG_DETAIL, "Adding extra file: " + name);
    boost::shared_ptr<VectorPOD<char>> buffer(new VectorPOD<char>());
    buffer->resize(size);
    // An empty file may come with a null data pointer, which memcpy must not be given even for
    // zero bytes.
    if (size)
        std::memcpy(buffer->data(), data, size);
    // Replacing an entry drops the table's hold on the old buffer.
    m_extraFiles[name] = buffer;
}

void FileSystem::ClearExtraFiles()
{
    m_extraFiles.clear();
}

const VectorPOD<char>* FileSystem::FindExtraFile(const String& path) const
{
    // With the work directory "/app/", the path "/app/textures/a.png" is looked up as
    // "textures/a.png"; a path outside it is looked up whole. An empty work directory leaves the
    // path as it is.
    const String key = StartsWithNoCase(path, m_workDir) ? path.substr(m_workDir.size()) : path;
    const ExtraFileMap::const_iterator it = m_extraFiles.find(key);
    if (it == m_extraFiles.end())
        return nullptr;
    // The table still owns the buffer, so the pointer must not be kept across AddExtraFile or
    // ClearExtraFiles.
    return it->second.get();
}

void FileSystem::ReadFile(const String& path, std::vector<char>& bytes, bool allowExtraFiles) const
{
    if (allowExtraFiles)
    {
        if (const VectorPOD<char>* extra = FindExtraFile(path))
        {
            bytes.assign(extra->begin(), extra->end());
            return;
        }
    }
    FILEWrapper file(path, "rb");
    size_t count = 0;
    for (;;)
    {
        // The vector grows by a chunk, then shrinks to what was read, so it ends at the exact
        // size. A file of 40000 bytes takes reads of 32768 and 7232; one of exactly 32768 ends
        // with a read of 0. The address is taken after the resize because that may move the data.
        bytes.resize(count + kReadChunk);
        const size_t read = file.TryRead(bytes.data() + count, kReadChunk);
        count += read;
        bytes.resize(count);
        if (read == 0 || std::feof(file.Get()))
            break;
    }
}

String FileSystem::ReadTextFile(const String& path) const
{
    FILEWrapper file(path, "r");
    TextCollector text(path);
    // The size on disk bounds the text: one allocation instead of a growing copy.
    boost::system::error_code error;
    // A size that cannot be had costs only the reservation; the reading below does not depend on
    // it.
    const boost::uintmax_t size = boost::filesystem::file_size(path, error);
    if (!error)
        text.Reserve(size_t(size));
    std::vector<char> piece(kReadChunk);
    for (;;)
    {
        const size_t read = file.TryRead(piece.data(), piece.size());
        text.Append(piece.data(), piece.data() + read);
        // A file whose length is a multiple of the piece size ends with an empty read, for which
        // Append does nothing.
        if (read < piece.size())
            break;
    }
    return text.Take();
}

void FileSystem::WriteTextFile(const String& path, const String& text)
{
    WriteViaTemporary(path, text.data(), text.size(), "w");
}

void FileSystem::WriteBinaryFile(const String& path, const void* data, size_t size)
{
    WriteViaTemporary(path, data, size, "wb");
}

int32_t FileSystem::GetFileSize(const String& path) const
{
    FILEWrapper file(path, "rb");
    file.Seek(0, SEEK_END);
    return static_cast<int32_t>(std::ftell(file.Get()));
}

bool FileSystem::Exists(const String& path, bool allowExtraFiles) const
{
    if (allowExtraFiles && FindExtraFile(path))
        return true;
    boost::system::error_code error;
    // Passing an error code makes a missing or unreachable path answer false instead of throwing.
    return boost::filesystem::is_regular_file(path, error);
}

void FileSystem::Rename(const String& oldPath, const String& newPath)
{
    try
    {
        boost::filesystem::rename(oldPath, newPath);
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_WARNING,
                     "Failed to rename \"" + oldPath + "\" to \"" + newPath + "\": " + e.what());
    }
}

void FileSystem::Remove(const String& path)
{
    // This overload throws boost's filesystem_error on a real failure, such as a directory that
    // still has entries.
    boost::filesystem::remove(path);
}

void FileSystem::CreateDirectories(const String& path)
{
    boost::system::error_code error;
    boost::filesystem::create_directories(path, error);
    if (error)
        THROW(std::runtime_error,
              "Failed to create directory \"" + path + "\": " + error.message());
}

String FileSystem::GetFreeFileName(const String& prefix, const String& suffix) const
{
    // With "shot0000.png" on disk, "shot" and ".png" give "shot0001.png". Nothing is created here,
    // so a second call returns the same name until the caller makes the file.
    for (int n = 0; n <= 9999; ++n)
    {
        const String name = prefix + FourDigits(n) + suffix;
        if (!Exists(name, false))
            return name;
    }
    Random random;
    return prefix + LowerHex(random.GetRaw()) + suffix;
}

StringList FileSystem::GetFiles(const String& directory, const String& pattern) const
{
    namespace fs = boost::filesystem;
    StringList names;
    // The iterator's constructor would throw for a missing directory.
    if (!fs::exists(directory))
        return names;
    const bool all = pattern == "*";
    for (fs::directory_iterator it(directory), end; it != end; ++it)
    {
        // The status follows symbolic links, so a link to a directory is left out here and listed
        // by GetDirectories.
        if (fs::is_directory(it->status()))
            continue;
        const String name = it->path().filename().string();
        if (all || WildcardMatch(name.c_str(), pattern.c_str()))
            names.push_back(name);
    }
    return names;
}

StringList FileSystem::GetDirectories(const String& directory) const
{
    namespace fs = boost::filesystem;
    StringList names;
    if (!fs::exists(directory))
        return names;
    for (fs::directory_iterator it(directory), end; it != end; ++it)
    {
        if (fs::is_directory(it->status()))
            names.push_back(it->path().filename().string());
    }
    return names;
}

StringList FileSystem::FindFiles(const String& pathPattern) const
{
    String pattern = pathPattern;
    for (char& c : pattern)
    {
        if (c == '\\')
            c = '/';
    }
    const size_t slash = pattern.rfind('/');
    if (slash == String::npos)
        return GetFiles(".", pattern);
    // Only the last component may hold wildcards; the directory is used literally. For "/x*" it is
    // empty, so "/" is searched, and the join below still gives "/x1" with a single slash.
    const String directory = pattern.substr(0, slash);
    StringList paths = GetFiles(directory.empty() ? "/" : directory, pattern.substr(slash + 1));
    for (String& path : paths)
        path = directory + "/" + path;
    return paths;
}

} // namespace util
