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

// The polygon benchmark's sample as script text: an outline of 305 points with seven holes,
// 692 points in all.
const char* PolygonSampleCode();

// Builds the collision meshes of copies of the sample turned by i / 100 radians for
// i = 0 .. copies - 1, through the mesh cache, which keeps them until its next flush.
void PolygonBench(size_t copies = 100);

} // namespace benchmarks
