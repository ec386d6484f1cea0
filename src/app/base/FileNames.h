#pragma once

#include "util/String.h"

namespace app
{

// The files start-up and exit read and write: scenes in the scene directory, configuration
// scripts in the configuration directory.
inline const util::String WELCOME_SCENE = "Welcome";
inline const util::String AUTOSAVE_SCENE = "_AUTOSAVE.vxn";
inline const util::String ONEXITSAVE_SCENE = "_ONEXITSAVE.vxz";
inline const util::String CONFIG_FILE = "config.cfg";
inline const util::String AUTOEXEC_FILE = "autoexec.cfg";
inline const util::String AUTOSAVE_CONFIG_FILE = "config.autosave.cfg";

// The windows the widget factory builds bodies for, by the identifier under which menus open,
// find and close them. A saved scene names its windows by these texts ("widgetID"), so they
// are part of the file format.
inline const util::String WIDGET_OPTIONS = "Options";
inline const util::String WIDGET_BACKGROUND_OPTIONS = "BackgroundOptions";
inline const util::String WIDGET_ENTITY_OPTIONS = "EntityOptions";
inline const util::String WIDGET_COLOR_OPTIONS = "ColorOptions";
inline const util::String WIDGET_MATERIAL_OPTIONS = "MaterialOptions";
inline const util::String WIDGET_FINITE_GEOM_ACTIONS = "FiniteGeomActions";
inline const util::String WIDGET_FINITE_GEOM_CONTROLLER = "FiniteGeomController";
inline const util::String WIDGET_SCRIPT_MENU = "ScriptMenu";
inline const util::String WIDGET_CSG_MENU = "CSGMenu";
inline const util::String WIDGET_COLLISION_OPTIONS = "CollisionOptions";
inline const util::String WIDGET_SPRING_OPTIONS = "SpringOptions";
inline const util::String WIDGET_HINGE_OPTIONS = "HingeOptions";
inline const util::String WIDGET_PEN_OPTIONS = "PenOptions";
inline const util::String WIDGET_LASER_PEN_OPTIONS = "LaserPenOptions";
inline const util::String WIDGET_ENTITY_INFO = "EntityInfo";
inline const util::String WIDGET_SELECTION = "Selection";
inline const util::String WIDGET_WATER_MENU = "WaterMenu";
inline const util::String WIDGET_TOOLBAR = "Toolbar";
inline const util::String WIDGET_FILE = "File";
inline const util::String WIDGET_HELP = "Help";
inline const util::String WIDGET_ABOUT = "About";
inline const util::String WIDGET_SIM_CONTROL = "SimControl";
inline const util::String WIDGET_SIM_INFO = "SimInfo";
inline const util::String WIDGET_DIRECT_CSG_MENU = "DirectCSGMenu";
inline const util::String WIDGET_CSG_TOOL_OPTIONS = "CSGToolOptions";
inline const util::String WIDGET_CSG_BRUSH_TOOL_OPTIONS = "CSGBrushToolOptions";
inline const util::String WIDGET_GEAR_TOOL_OPTIONS = "GearToolOptions";
inline const util::String WIDGET_CHAIN_TOOL_OPTIONS = "ChainToolOptions";

// The name a scene is shown under: without a ".vxn" or ".vxz" ending, then without the scene
// directory in front; letter case is ignored in both.
util::String GetSceneShortName(const util::String& fileName);
// A name without a "/" lies in the scene directory (a backslash is no separator); without a
// scene ending it names the existing archive, else the existing text file (in-memory extra
// files count), else a new archive.
util::String GetSceneFilePath(const util::String& name);
// The file name after the last "/" or "\\" of the path, without a ".vxn" ending.
util::String SceneNameFromPath(util::String path);

} // namespace app
