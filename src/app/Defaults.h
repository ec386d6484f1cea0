#pragma once

#include "script/Reflected.h"
#include "util/Singleton.h"

namespace app
{

// "Defaults": the values new entities start with; it holds none until entities exist.
class Defaults : public script::Reflected, public util::Singleton<Defaults>
{
public:
    Defaults();
    ~Defaults() override;
};

} // namespace app
