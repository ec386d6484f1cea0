#pragma once

#include "util/String.h"

#include <cstddef>

namespace benchmarks
{

// A duration as "[h:][mm:]ss.cc", every number with two digits at least.
util::String SecondsToString(double seconds);

// Inserting and removing keyCount integer keys, passes times, in each of the two hash sets.
void HashBench(size_t keyCount = 10000, size_t passes = 1000);

// count fast and count safe normalisations of two-dimensional vectors, with the largest
// length error of each.
void NormalizeBench(size_t count = 100000000);

} // namespace benchmarks
