/*
 * Instantiates AttribRemotePoker once for the types its header declares extern.
 */
#include "script/MirroredAttributes.h"

namespace script
{

template class AttribRemotePoker<bool>;
template class AttribRemotePoker<int>;
template class AttribRemotePoker<math::Vec2i>;

} // namespace script
