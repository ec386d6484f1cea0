#include "support/ScratchDir.h"

#include <boost/filesystem.hpp>

#include <stdexcept>
#include <stdlib.h>

namespace testsupport
{

ScratchDir::ScratchDir()
{
    char pattern[] = "/tmp/vexo-test-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

ScratchDir::~ScratchDir()
{
    boost::system::error_code error;
    boost::filesystem::remove_all(m_path, error);
}

} // namespace testsupport
