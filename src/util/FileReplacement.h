#pragma once

#include "util/String.h"

namespace util
{

// One save of a file that either completes or leaves the old file as it was: the bytes go to
// a temporary file beside the target, named with this process's id and readable by its owner
// alone until it takes the target's place in one rename. The target is the file that a symbolic
// link at the path leads to, so the link stays.
class FileReplacement
{
public:
    // Removes the target's temporary files left by processes that no longer run, including
    // the zip library's ones made while writing them, and creates the empty temporary file
    // with mode 0600. Throws std::runtime_error when a link cannot be followed.
    explicit FileReplacement(const String& path);
    // Removes the temporary file unless it was committed.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    const String& GetTargetPath() const { return m_target; }
    const String& GetTemporaryPath() const { return m_temporary; }

    // Puts the temporary file's bytes on the disk, gives it the permission bits of the file it
    // replaces (a new file's: 0666 less the umask), renames it over the target and puts the
    // folder's new entry on the disk.
    // Throws std::runtime_error; the old file then stays.
    void Commit();

private:
    String m_target;
    String m_temporary;
    bool m_committed;
};

} // namespace util
