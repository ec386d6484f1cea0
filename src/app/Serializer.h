#pragma once

#include "util/Singleton.h"

namespace app
{

// Writes and reads scenes; made at start-up, before the configuration runs. It has no scene
// functions to give script until scenes hold entities.
class Serializer : public util::Pointee, public util::Singleton<Serializer>
{
public:
    Serializer();
    ~Serializer() override;
};

} // namespace app
