#include "util/FileReplacement.h"

#include "util/Assert.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace util
{

namespace
{

// As the kernel's own limit on links followed in one lookup.
const int kMaxLinkHops = 40;
// The random part of the zip library's temporary names: "archive.zip.XXXXXX".
const size_t kZipSuffixLength = 6;

String SystemError()
{
    return std::strerror(errno);
}

// The folder part with its "/", or "" when there is none.
String FolderOf(const String& path)
{
    const size_t slash = path.rfind('/');
    return slash == String::npos ? String() : path.substr(0, slash + 1);
}

String NameOf(const String& path)
{
    return path.substr(FolderOf(path).size());
}

// The file that a chain of symbolic links at path leads to; path itself when it is no link,
// also when nothing is there yet.
String FollowLinks(const String& path)
{
    String target = path;
    for (int hops = 0;; ++hops)
    {
        struct stat status;
        if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return target;
        char link[PATH_MAX];
        const ssize_t length = readlink(target.c_str(), link, sizeof link);
        if (hops == kMaxLinkHops)
            errno = ELOOP;
        if (hops == kMaxLinkHops || length < 0 || size_t(length) >= sizeof link)
            THROW(std::runtime_error,
                  "Failed to follow the link \"" + path + "\": " + SystemError());
        const String next(link, size_t(length));
        target = next[0] == '/' ? next : FolderOf(target) + next;
    }
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsAlphanumeric(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The zip library's random tail ".XXXXXX" starting at `at`, and nothing after it.
bool IsZipTail(const String& name, size_t at)
{
    if (name.size() != at + 1 + kZipSuffixLength || name[at] != '.')
        return false;
    for (size_t i = at + 1; i < name.size(); ++i)
    {
        if (!IsAlphanumeric(name[i]))
            return false;
    }
    return true;
}

// The process that made a temporary file of the target called base: "base.<pid>.tmp", or
// the zip library's "base.<pid>.tmp.XXXXXX" made while writing that; 0 for any other name.
pid_t TemporaryOwner(const String& name, const String& base)
{
    if (name.compare(0, base.size(), base) != 0 || name.size() <= base.size() ||
        name[base.size()] != '.')
        return 0;
    const size_t first = base.size() + 1;
    size_t end = first;
    while (end < name.size() && IsDigit(name[end]) && end - first < 9)
        ++end;
    if (end == first || name.compare(end, 4, ".tmp") != 0)
        return 0;
    const size_t tail = end + 4;
    if (tail != name.size() && !IsZipTail(name, tail))
        return 0;
    return pid_t(std::stol(name.substr(first, end - first)));
}

bool IsRunning(pid_t pid)
{
    return kill(pid, 0) == 0 || errno != ESRCH;
}

void RemoveStaleTemporaries(const String& target)
{
    const String folder = FolderOf(target);
    const String base = NameOf(target);
    DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
    if (!directory)
        return;
    const pid_t self = getpid();
    while (const dirent* entry = readdir(directory))
    {
        const pid_t owner = TemporaryOwner(entry->d_name, base);
        if (owner <= 0 || owner == self || IsRunning(owner))
            continue;
        const String stale = folder + entry->d_name;
        if (std::remove(stale.c_str()) == 0)
            logging::Log(logging::LOG_DETAIL, "Removed stale temporary file " + stale);
    }
    closedir(directory);
}

// Waits until the file's bytes (or, for a folder, its entries) are on the disk.
bool Sync(const String& path, int flags)
{
    const int descriptor = open(path.c_str(), flags | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = fsync(descriptor) == 0;
    const int error = errno;
    close(descriptor);
    errno = error;
    return synced;
}

// The file exists, for the owner alone, before any byte is written: writers that open it again
// keep its mode. A writer that cannot make it fails with its own error, so none is raised here.
void CreatePrivately(const String& path)
{
    const int descriptor =
        open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return;
    // One left behind by this process's id keeps the mode it had.
    fchmod(descriptor, 0600);
    close(descriptor);
}

// The permission bits that a file created here without a mode of its own would get.
mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

FileReplacement::FileReplacement(const String& path) : m_committed(false)
{
    m_target = FollowLinks(path);
    RemoveStaleTemporaries(m_target);
    m_temporary = m_target + "." + std::to_string(getpid()) + ".tmp";
    CreatePrivately(m_temporary);
}

FileReplacement::~FileReplacement()
{
    if (!m_committed)
        std::remove(m_temporary.c_str());
}

void FileReplacement::Commit()
{
    if (!Sync(m_temporary, O_RDONLY))
        THROW(std::runtime_error,
              "Failed to write \"" + m_temporary + "\" to the disk: " + SystemError());
    struct stat old;
    const mode_t mode = stat(m_target.c_str(), &old) == 0 ? old.st_mode & 07777 : NewFileMode();
    if (chmod(m_temporary.c_str(), mode) != 0)
        THROW(std::runtime_error, "Failed to give \"" + m_temporary + "\" the permissions of \"" +
                                      m_target + "\": " + SystemError());
    if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        THROW(std::runtime_error,
              "Failed to rename \"" + m_temporary + "\" to \"" + m_target + "\": " + SystemError());
    m_committed = true;
    // The new file is in place; a folder that cannot be synced only loses durability.
    const String folder = FolderOf(m_target);
    if (!Sync(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY))
        logging::Log(logging::LOG_WARNING, "Failed to write the folder of \"" + m_target +
                                               "\" to the disk: " + SystemError());
}

} // namespace util
