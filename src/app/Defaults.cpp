#include "app/Defaults.h"

namespace app
{

Defaults::Defaults() : Reflected("unnamed", util::WeakPtr<script::ClassObject>())
{
    SetReflectedName("Defaults");
}

Defaults::~Defaults() = default;

} // namespace app
