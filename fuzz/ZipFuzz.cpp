// Arbitrary bytes as a zip archive: open it, list it, find and read every member and register
// it as an extra file, as a scene archive is loaded. Everything may fail with a ZipException;
// nothing may crash, every listed member must be found by its name, and no read may pass the
// member size cap.
#include "logging/Log.h"
#include "util/FileSystem.h"
#include "util/Zip.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace
{

void Quiet(void*, logging::LogLevel, const util::String&) {}

void Fail(const char* what, const util::String& name)
{
    std::fprintf(stderr, "%s: \"%s\"\n", what, name.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    logging::SetLogTap(Quiet, nullptr);
    // The zip library reads archives from files only.
    static const util::String path = "/tmp/vexo-zip-fuzz-" + std::to_string(getpid()) + ".zip";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    util::FileSystem* fileSystem = util::FileSystem::GetInstance();
    try
    {
        const util::SharedPtr<util::Zip> archive = util::Zip::Open(path, 0);
        util::VectorPOD<char> bytes;
        for (const util::String& name : archive->GetContentList())
        {
            if (!archive->HasFile(name))
                Fail("listed member not found", name);
            try
            {
                archive->ReadFile(name, bytes);
            }
            catch (const util::ZipException&)
            {
                if (!bytes.empty())
                    Fail("failed read left bytes", name);
                continue;
            }
            if (bytes.size() > util::Zip::MAX_MEMBER_SIZE)
                Fail("member passed the size cap", name);
            fileSystem->AddExtraFile(name, bytes.data(), bytes.size(), path);
        }
    }
    catch (const util::ZipException&)
    {
    }
    fileSystem->ClearExtraFiles();
    std::remove(path.c_str());
    return 0;
}
