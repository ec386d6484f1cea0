#pragma once

#include "script/Reflected.h"
#include "script/TypedAttributes.h"
#include "util/Singleton.h"

namespace app
{

// The scene format that the writer produces.
constexpr int kSceneFormatVersion = 4;

// What a scene file says about itself: "title", "author" and "description", and "version",
// the scene format it was written in; and the path it was loaded from.
class FileInfo : public script::Reflected, public util::Singleton<FileInfo>
{
public:
    FileInfo();
    ~FileInfo() override;

    // A file of a newer format is read all the same, with a hint to update.
    void OnVersionChange();

    script::AttribHandle<util::String> m_title;
    script::AttribHandle<util::String> m_author;
    script::AttribHandle<util::String> m_description;
    script::AttribHandle<int> m_version;
    util::String m_filePath;
};

} // namespace app
