#pragma once

#include <string>
#include <vector>

namespace util
{

using String = std::string;
using StringList = std::vector<String>;

} // namespace util
