#pragma once

#include "util/String.h"

namespace testsupport
{

struct ProgramResult
{
    // The exit code, or -1 when the program could not be started or did not exit normally.
    int exitCode;
    util::String output;
};

// Runs a program found on PATH with an argument vector (no shell) and waits for it. The
// output holds what it wrote to standard output unless captureOutput is false (standard output
// then goes to /dev/null, for programs that leave a child behind holding it); input is fed to
// its standard input.
ProgramResult RunProgram(const util::StringList& arguments, const util::String& input = "",
                         bool captureOutput = true);

// The id of a child process that has ended and been reaped: no process has it for now.
int EndedProcessId();

} // namespace testsupport
