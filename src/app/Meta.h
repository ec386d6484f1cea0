#pragma once

#include "util/Singleton.h"
#include "util/String.h"

namespace app
{

// The program's version and names. Kept in this header alone so that the log file's header,
// written far below the application layer, can name the program without linking it.
class Meta : public util::Pointee, public util::Singleton<Meta>
{
public:
    util::String GetVersion() const { return "v5.28"; }
    util::String GetProductName() const { return "Vexo"; }
    util::String GetFullName() const { return GetProductName() + " " + GetVersion(); }
};

} // namespace app
