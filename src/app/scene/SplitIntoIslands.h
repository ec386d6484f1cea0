#pragma once

#include "physics/Forward.h"
#include "physics/body/Geom.h"

#include <vector>

namespace app
{

// One island: geometries joined by overlaps, directly or through each other.
using IslandList = std::vector<physics::GeomList>;

// Appends the islands of the geometries to the list. The unbounded ones (planes, the world
// geometry) are never tested and come first, as one island of their own.
void SplitIntoIslands(const physics::GeomSet& geoms, IslandList& islands);
void SplitIntoIslands(const physics::GeomList& geoms, IslandList& islands);

// Gives every island a fresh body in the simulation; true when there were two or more.
bool MakeBodyFromIsland(const IslandList& islands);

// The islands of the geometries, each in a body of its own; true when there were two or more.
bool Split(const physics::GeomList& geoms);
bool Split(const physics::GeomSet& geoms);

bool SplitBody(const physics::BodyPtr& body);
// Splits each body of the geometries once; true when any of them fell apart.
bool SplitBodies(const physics::GeomSet& geoms);

// The geometries of the geometry's body that touch it, directly or through each other.
void FindTouchingGeometriesOfSameBody(const physics::GeomPtr& geom, physics::GeomList& touching);

} // namespace app
