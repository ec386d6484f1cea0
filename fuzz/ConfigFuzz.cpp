// Arbitrary bytes as a configuration file whose program must leave a configuration that reads
// back: the file is read as every configuration file is, its program runs as scene code in the
// parser service's root scope, then the configuration is written, loaded and written again.
// The two texts must be the same, and loading must log no failure.
#include "support/ConfigRoundTrip.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{

util::String ScratchDirectory()
{
    char pattern[] = "/tmp/vexo-config-fuzz-XXXXXX";
    const char* directory = mkdtemp(pattern);
    return util::String(directory ? directory : "/tmp") + "/";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const util::String s_directory = ScratchDirectory();
    static testsupport::ConfigRoundTrip s_roundTrip(s_directory + "config.cfg", true);
    script::SceneCode::SetStepBudget(10000);
    util::FileSystem& files = *util::FileSystem::GetInstance();
    files.WriteBinaryFile(s_directory + "input.cfg", data, size);
    const util::String failure = s_roundTrip.Check(files.ReadTextFile(s_directory + "input.cfg"));
    if (!failure.empty())
    {
        std::fprintf(stderr, "configuration does not read back: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
