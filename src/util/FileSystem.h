#pragma once

#include "util/HashMap_Closed.h"
#include "util/Hashers.h"
#include "util/Singleton.h"
#include "util/String.h"
#include "util/VectorPOD.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace util
{

// True when the pattern consumes the whole text: "?" takes one character, "*" any run (an
// empty one too), every other character itself, case included.
bool WildcardMatch(const char* text, const char* pattern);

// The one service that knows where the files live: the work directory with the data
// directories under it, in-memory extra files that a loaded scene archive brings, and the
// whole-file operations. Paths go to the C runtime unchanged.
class FileSystem : public Pointee, public Singleton<FileSystem>
{
public:
    FileSystem();
    ~FileSystem() override;

    // Ends in "/" unless empty; full paths are a directory followed by a name.
    const String& GetWorkDir() const { return m_workDir; }
    // The install directory of the program path (the first command-line argument), with
    // every backslash turned into "/". Needs the install directory finder.
    void SetWorkDir(const String& programPath);
    // The platform layer's os::GetInstallDir, which start-up installs before SetWorkDir.
    using InstallDirFinder = String (*)(const String& programPath);
    static void SetInstallDirFinder(InstallDirFinder finder);

    // The data directories, built on demand; the service creates none of them.
    String GetConfigDir() const { return m_workDir; }
    String GetScreenshotDir() const { return m_workDir + "screenshots/"; }
    String GetMaterialDir() const { return m_workDir + "materials/"; }
    String GetFilmDir() const { return m_workDir + "films/"; }
    String GetTextureDir() const { return m_workDir + "textures/"; }
    String GetSceneDir() const { return m_workDir + "scenes/"; }
    String GetVexoletDir() const { return GetSceneDir() + "vexolets/"; }
    String GetDataDir() const { return m_workDir + "data/"; }
    String GetFontDir() const { return GetDataDir() + "fonts/"; }
    String GetLanguageDir() const { return GetDataDir() + "language/"; }
    String GetShaderDir() const { return GetDataDir() + "shaders/"; }
    String GetDataTextureDir() const { return GetDataDir() + "textures/"; }
    String GetGUITextureDir() const { return GetDataTextureDir(); }

    // Registers or replaces an in-memory file from the archive at archivePath; a name already
    // present in any letter case keeps its first spelling. An absolute name or one with a
    // ".." part is refused with a warning, so that no archive reaches files outside its scene.
    void AddExtraFile(const String& name, const void* data, size_t size, const String& archivePath);
    void ClearExtraFiles();

    // Replaces the content of bytes with the file's. With allowExtraFiles an extra file of
    // that name (the work directory cut off in front) is taken before the disk.
    void ReadFile(const String& path, std::vector<char>& bytes, bool allowExtraFiles) const;
    // The disk file's text; extra files are never consulted.
    String ReadTextFile(const String& path) const;

    // Both write a temporary file beside the target and rename it over the target only when
    // every byte is on the disk; a failure throws std::runtime_error and the old file
    // survives. A symbolic link stays and its target takes the text; an old file's
    // permission bits are kept.
    void WriteTextFile(const String& path, const String& text);
    void WriteBinaryFile(const String& path, const void* data, size_t size);

    int32_t GetFileSize(const String& path) const;
    // A regular file on disk, or with allowExtraFiles an extra file; a directory is not one.
    bool Exists(const String& path, bool allowExtraFiles) const;
    // A failure is logged as a warning, never thrown.
    void Rename(const String& oldPath, const String& newPath);
    // A file or empty directory; a missing one is no error.
    void Remove(const String& path);
    // Makes the directory and its missing parents; one that exists is no error. A failure
    // throws std::runtime_error.
    void CreateDirectories(const String& path);

    // prefix + the first free number of at least four digits + suffix.
    String GetFreeFileName(const String& prefix, const String& suffix) const;
    // Names (without the directory) of the entries that are not directories, in the walk's
    // order; pattern "*" takes all of them. A missing directory gives an empty list.
    StringList GetFiles(const String& directory, const String& pattern) const;
    StringList GetDirectories(const String& directory) const;
    // Paths of the files matching the last component of the pattern ("scenes/*.vxn").
    StringList FindFiles(const String& pathPattern) const;

private:
    using ExtraFileMap = HashMap_Closed<std::string, boost::shared_ptr<VectorPOD<char>>,
                                        CaseInsensitiveHasher, CaseInsensitiveEquals>;

    const VectorPOD<char>* FindExtraFile(const String& path) const;

    String m_workDir;
    static InstallDirFinder s_installDirFinder;
    ExtraFileMap m_extraFiles;
};

} // namespace util
