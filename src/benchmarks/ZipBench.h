#pragma once

namespace benchmarks
{

// Writes "foo.zip" with one member into the work directory and reads it back: a test of
// function without timing. A failure is logged as an error; success logs nothing.
void ZipBench();

} // namespace benchmarks
