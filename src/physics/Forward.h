#pragma once

// The physics types that other code only points to or holds by handle, with the names of
// their handles, declared without their headers.

namespace util
{
template <class T> class SharedPtr;
} // namespace util

namespace physics
{

class AbstractBody;
class AbstractGeom;
class Body;
class Box;
class BroadPhase;
class Cable;
class Circle;
class CollideListener;
class Constraint;
class Contact;
class Geom;
class Hinge;
class Joint;
class Particle;
class Plane;
class Polygon;
class PolygonMesh;
class SPH;
class Simulation;
class SpringConstraint;
class SpringJoint;
class StepListener;
class WorldGeom;
struct StepContext;

using AbstractBodyPtr = util::SharedPtr<AbstractBody>;
using BodyPtr = util::SharedPtr<Body>;
using CablePtr = util::SharedPtr<Cable>;
using CollideListenerPtr = util::SharedPtr<CollideListener>;
using ConstraintPtr = util::SharedPtr<Constraint>;
using ContactPtr = util::SharedPtr<Contact>;
using GeomPtr = util::SharedPtr<Geom>;
using HingePtr = util::SharedPtr<Hinge>;
using JointPtr = util::SharedPtr<Joint>;
using ParticlePtr = util::SharedPtr<Particle>;
using PolygonMeshPtr = util::SharedPtr<PolygonMesh>;
using PolygonPtr = util::SharedPtr<Polygon>;
using SpringConstraintPtr = util::SharedPtr<SpringConstraint>;
using SpringJointPtr = util::SharedPtr<SpringJoint>;
using StepListenerPtr = util::SharedPtr<StepListener>;
using WorldGeomPtr = util::SharedPtr<WorldGeom>;

} // namespace physics
