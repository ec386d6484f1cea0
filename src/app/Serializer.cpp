/*
 * Defines the serializer's constructor and destructor, both defaulted.
 */
#include "app/Serializer.h"

namespace app
{

Serializer::Serializer() = default;

Serializer::~Serializer() = default;

} // namespace app
