#include "app/ChainTemplate.h"

namespace app
{

ChainTemplate::ChainTemplate() = default;

// The link shapes go first, the second before the first, then the group.
ChainTemplate::~ChainTemplate() = default;

} // namespace app
