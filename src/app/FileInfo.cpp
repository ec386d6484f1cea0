/*
 * Holds a scene's title, author and description as string attributes that start empty and are
 * reached by name from scripts or directly through the public handles.
 */
#include "app/FileInfo.h"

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
    ReleaseAtExit();
}

FileInfo::~FileInfo() = default;

} // namespace app
