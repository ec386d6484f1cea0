#pragma once

#include "util/String.h"

namespace app
{

// The files start-up and exit read and write: scenes in the scene directory, configuration
// scripts in the configuration directory.
inline const util::String kWelcomeScene = "Welcome";
inline const util::String kAutosaveScene = "_AUTOSAVE.vxn";
inline const util::String kOnExitScene = "_ONEXITSAVE.vxz";
inline const util::String kConfigFile = "config.cfg";
inline const util::String kAutoexecFile = "autoexec.cfg";
inline const util::String kConfigAutosaveFile = "config.autosave.cfg";

// The name a scene is shown under: without the scene directory in front (the full one or the
// work-relative "scenes/") and without a ".vxn" or ".vxz" ending.
util::String GetSceneShortName(const util::String& fileName);
// A name without a folder lies in the scene directory; without a scene ending it names the
// existing archive, else the existing text file, else a new archive.
util::String GetSceneFilePath(const util::String& name);
// The file name after the last "/" or "\\" of the path, without a ".vxn" ending.
util::String SceneNameFromPath(util::String path);

} // namespace app
