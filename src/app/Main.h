#pragma once

#include "util/String.h"

namespace app
{

// The process: the work directory from the program's place, the version query, then the
// whole run under the top-level handlers. Returns only for the version query.
int Main(int argc, char** argv);

// Start-up, the main loop and the exit sequence under the top-level handlers, in a work
// directory already set; ends the process (code 0, or 1 and 2 from the handlers).
[[noreturn]] void RunProgram(int argc, char** argv);

// "-version", "--version" and "/version", as whole arguments.
bool IsVersionArgument(const util::String& argument);
// The scene the command line names: every argument after the program's joined with blanks
// when the last ends in ".vxn" or ".vxz" (any case), a "file://" address decoded; empty when
// the command line names none.
util::String SceneArgument(int argc, char** argv);

// How start-up's checks of the floating-point environment tell a NaN, given the value and
// whether it is of single precision; a test puts in one that fails. Null for std::isnan.
using NaNTest = bool (*)(double value, bool singlePrecision);
void SetNaNTest(NaNTest test);

} // namespace app

namespace core
{

// The start scene when the command line names none: the periodic autosave, else the scene
// saved at exit, else "Welcome".
void LoadStartScene();

} // namespace core
