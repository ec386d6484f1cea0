#pragma once

#include <cstdlib>
#include <string>

namespace testsupport
{

// A file of the test program's data folder, named by VEXO_TEST_DATA ("data" without it).
inline std::string DataPath(const char* name)
{
    const char* dir = std::getenv("VEXO_TEST_DATA");
    return std::string(dir ? dir : "data") + "/" + name;
}

} // namespace testsupport
