#pragma once

#include "script/Reflected.h"
#include "script/TypedAttributes.h"
#include "util/Singleton.h"

namespace app
{

// What a scene file says about itself: "title", "author" and "description".
class FileInfo : public script::Reflected, public util::Singleton<FileInfo>
{
public:
    FileInfo();
    ~FileInfo() override;

    script::AttribHandle<util::String> m_title;
    script::AttribHandle<util::String> m_author;
    script::AttribHandle<util::String> m_description;
};

} // namespace app
