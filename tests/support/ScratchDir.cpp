/*
 * Makes a uniquely named directory for a test, deletes it with its content afterwards, and reads
 * files back as raw bytes.
 */
#include "support/ScratchDir.h"

#include <boost/filesystem.hpp>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>

namespace testsupport
{

ScratchDir::ScratchDir()
{
    // An array, not a pointer to a literal, because mkdtemp writes the name over the X's.
    char pattern[] = "/tmp/vexo-test-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

ScratchDir::~ScratchDir()
{
    boost::system::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    boost::filesystem::remove_all(m_path, error);
}

util::String ReadDiskFile(const util::String& path)
{
    std::ifstream file(path, std::ios::binary);
    return util::String(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace testsupport
