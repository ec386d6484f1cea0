/*
 * Makes a zip archive, closes it, opens it again and checks that its content list holds exactly
 * the path that was added. Closing comes before reopening, so the second half reads what was
 * really written to disk.
 */
#include "benchmarks/ZipBench.h"

#include "logging/Log.h"
#include "util/Assert.h"
#include "util/FileSystem.h"
#include "util/Zip.h"

#include <cstring>

namespace benchmarks
{

void ZipBench()
{
    try
    {
        util::FileSystem* fileSystem = util::FileSystem::GetInstance();
        const util::String path = fileSystem->GetWorkDir() + "foo.zip";
        // A file left by an earlier run would make the exclusive creation below fail.
        fileSystem->Remove(path);

        const util::String filePath = "mapp/hello.txt";
        const char* text = "Hello ther world!";
        util::SharedPtr<util::Zip> zip =
            util::Zip::Open(path, util::Zip::OPEN_CREATE | util::Zip::OPEN_EXCLUSIVE);
        // Stores 17 bytes, without the terminating zero.
        zip->AddFile(filePath, text, std::strlen(text));
        // Closed here rather than by the release, so a failed write is reported.
        zip->Close();

        zip = util::Zip::Open(path, 0);
        const util::StringList files = zip->GetContentList();
        CODE_ASSERT(files.size() == 1 && files[0] == filePath);
        util::VectorPOD<char> buffer;
        zip->ReadFile(filePath, buffer);
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_ERROR, "ZipBench failed: " + util::String(e.what()));
    }
}

} // namespace benchmarks
