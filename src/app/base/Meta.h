#pragma once

#include "util/Singleton.h"
#include "util/String.h"
#include "util/Version.h"

namespace app
{

// The program's version and names, from the build's generated version header.
class Meta : public util::Pointee, public util::Singleton<Meta>
{
public:
    util::String GetVersion() const { return VEXO_VERSION; }
    util::String GetProductName() const { return VEXO_PRODUCT_NAME; }
    util::String GetFullName() const { return VEXO_FULL_NAME; }
};

} // namespace app
