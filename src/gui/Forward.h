#pragma once

#include "util/Pointee.h"

#include <vector>

// The toolkit's types that other headers only point to.
namespace gui
{

class Border;
class Component;
class Layout;

using BorderPtr = util::SharedPtr<Border>;
using ComponentPtr = util::SharedPtr<Component>;
using ComponentWeakPtr = util::WeakPtr<Component>;
using ComponentList = std::vector<ComponentPtr>;
using LayoutPtr = util::SharedPtr<Layout>;

} // namespace gui
