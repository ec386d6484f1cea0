/*
 * Creates the attributes that describe a scene and watches one of them: a change of m_version runs
 * OnVersionChange, which compares it with the format this program writes.
 */
#include "app/base/FileInfo.h"

#include "logging/Log.h"
#include "util/Callback.h"
#include "util/Maker.h"

namespace app
{

FileInfo::FileInfo()
    : Reflected("unnamed", util::WeakPtr<script::ClassObject>()),
      m_title(script::CreateAttrib(this, "title", util::String())),
      m_author(script::CreateAttrib(this, "author", util::String())),
      m_description(script::CreateAttrib(this, "description", util::String())),
      m_version(script::CreateAttrib(this, "version", kSceneFormatVersion))
{
    SetReflectedName("FileInfo");
    m_version->AddCallback(util::MakeCallback(&FileInfo::OnVersionChange, this));
    ReleaseAtExit();
}

FileInfo::~FileInfo() = default;

void FileInfo::OnVersionChange()
{
    // With kSceneFormatVersion at 4, version 5 logs the error while 4 and below pass silently; the
    // method only logs and does not stop the load.
    if (m_version.Get() > kSceneFormatVersion)
        logging::Log(logging::LOG_ERROR, util::String("Loading scene from a newer version of "
                                                      "Vexo. Go to ") +
                                             util::kMakerWebAddress +
                                             " and download the latest version!");
}

} // namespace app
