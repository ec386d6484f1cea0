#pragma once

#include "app/undo/Action.h"
#include "app/undo/Snapshot.h"

namespace app
{

// Loads a scene in place of the present one, or imports a Vexolet into it. Each Do takes a
// fresh snapshot first and reads the file as it is then; a load that fails is logged and
// still counts as done, so that its undo brings back the scene before the attempt.
class SceneLoader : public Action
{
public:
    SceneLoader(const util::String& name, bool import, const util::String& fileName);
    ~SceneLoader() override;

    void Do() override;
    // Throws when no Do took its snapshot.
    void Undo() override;
    size_t GetByteSize() const override;

private:
    bool m_import;
    util::String m_fileName;
    SnapshotPtr m_snapshot;
};

} // namespace app
