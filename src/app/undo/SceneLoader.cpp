/*
 * Loads a file through the serializer, with a snapshot taken beforehand as the way back.
 */
#include "app/undo/SceneLoader.h"

#include "app/base/Shell.h"
#include "app/files/Serializer.h"
#include "logging/Log.h"

#include <exception>

namespace app
{

SceneLoader::SceneLoader(const util::String& name, bool import, const util::String& fileName)
    : Action(name), m_import(import), m_fileName(fileName)
{
}

SceneLoader::~SceneLoader() = default;

void SceneLoader::Do()
{
    GetShell().ShowLoadingMessage();
    // Stands outside the try: if taking the snapshot throws, nothing is loaded and the exception
    // reaches the caller.
    m_snapshot = SnapshotPtr(new Snapshot);
    try
    {
        Serializer::GetInstance()->Load(util::String(m_fileName), m_import);
    }
    catch (const std::exception& e)
    {
        // Not rethrown: whatever the load had already changed stays in place until Undo restores
        // the snapshot.
        logging::Log(logging::LOG_ERROR,
                     util::String("Exception caught while loading scene: ") + e.what());
    }
    catch (...)
    {
        logging::Log(logging::LOG_ERROR,
                     "An unknown error occurred while loading the scene " + m_fileName);
    }
}

void SceneLoader::Undo()
{
    m_snapshot->Restore();
}

size_t SceneLoader::GetByteSize() const
{
    // Before the first Do there is no snapshot, which counts as 0 bytes.
    return Action::GetByteSize() + (m_snapshot ? m_snapshot->GetByteSize() : 0);
}

} // namespace app
