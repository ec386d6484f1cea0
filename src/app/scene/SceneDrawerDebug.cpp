#include <GL/gl.h>

#include "app/scene/SceneDrawer.h"

#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "app/scene/ForceRenderingAttribs.h"
#include "app/scene/Group.h"
#include "app/scene/Overlays.h"
#include "app/scene/Scene.h"
#include "app/scene/SceneDrawerHelpers.h"
#include "physics/Simulation.h"
#include "physics/constraint/Cable.h"
#include "physics/constraint/Contact.h"
#include "physics/constraint/Hinge.h"
#include "physics/water/Particle.h"
#include "rendering/Renderer.h"
#include "util/Color.h"
#include "util/HashMap_Closed.h"
#include "util/Hashers.h"
#include "util/Profiler.h"
#include "util/Random.h"

#include <cmath>

// The debug layers over the entities (the selection's box, the bodies' and the particles'
// motion, the contacts, the cables) and the contact force arrows.
namespace app
{

using math::real;
using scene_drawing::SetColor;

// The layers the debug settings switch on, over the entities.
void SceneDrawer::DrawOverlays()
{
    const Settings& settings = GetSettings();
    if (settings.GetDrawSelectionOBB())
        DrawSelectionOBB();
    if (settings.GetDrawBodyCenters())
        DrawBodyDebug();
    if (settings.GetDrawParticleCenters() || settings.GetDrawParticleNeighbors())
        DrawParticleDebug();
    if (settings.GetDrawCollisions())
        DrawContactDebug();
}

namespace
{

// One vertex of the primitive begun.
void Vertex(const math::Vec2& p)
{
    rendering::GL().Vertex2f(p.x, p.y);
}

// One segment of the lines begun.
void Line(const math::Vec2& from, const math::Vec2& to)
{
    Vertex(from);
    Vertex(to);
}

// One point of its own in the colour.
void Point(const math::Vec2& p, const math::Vec4& color)
{
    SetColor(color);
    rendering::GL().Begin(GL_POINTS);
    Vertex(p);
    rendering::GL().End();
}

// The debug layers draw plain lines and points over all that lies beneath.
void BeginDebugLayer()
{
    rendering::GL().Disable(GL_TEXTURE_2D);
    rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
}

// Solids first, then particles; walked in place so a frame gathers nothing.
template <class Visit> void ForEachMovingBody(Visit visit)
{
    const physics::Simulation& sim = *physics::Simulation::GetInstance();
    for (const physics::BodyPtr& body : sim.GetSolidBodies())
        if (body->IsMovable())
            visit(*body);
    for (const physics::ParticlePtr& particle : sim.GetParticles())
        if (particle->IsMovable())
            visit(*particle);
}

// Halfway between the hinge's two anchors.
math::Vec2 HingeMiddle(const physics::Hinge& hinge)
{
    return (hinge.GetWorldAnchor(0) + hinge.GetWorldAnchor(1)) * real(0.5);
}

// Neither the line nor any distance constraint pulled in the last step.
bool IsIdle(const physics::Cable& cable)
{
    if (cable.m_lineAccImpulse != 0)
        return false;
    for (size_t i = 0; i < cable.m_distConstraints.size(); ++i)
        if (cable.m_distConstraints[i].accImpulse != 0)
            return false;
    return true;
}

// The same for a cable as long as it lives: from its address, as the hash sets hash it.
math::Vec3 CableColor(const physics::Cable* cable)
{
    util::Random random(util::DefaultHasher()(cable));
    return util::RandomColor(random);
}

} // namespace

// The selection's oriented box; an empty selection or a single point has no area.
void SceneDrawer::DrawSelectionOBB()
{
    const math::OBB2D box = Scene::GetInstance()->m_selection->GetPoints();
    const real area = box.GetArea();
    if (!std::isfinite(area) || area <= 0)
        return;
    math::Vec2 corners[4];
    box.GetCorners(corners);
    const rendering::KeepColor color;
    SetColor(math::Vec4(0, 0, 1, 0.5f));
    rendering::GLFunctions& gl = rendering::GL();
    gl.Begin(GL_QUADS);
    for (const math::Vec2& corner : corners)
        Vertex(corner);
    gl.End();
}

// Where every movable body and particle will be in five steps, and where it is.
void SceneDrawer::DrawBodyDebug()
{
    const rendering::KeepColor color;
    const rendering::AttribScope attributes(GL_ALL_ATTRIB_BITS);
    BeginDebugLayer();
    const real t = GetVelocityLineTime();
    rendering::GLFunctions& gl = rendering::GL();
    SetColor(math::Vec4(0, 1, 0, 0.5f));
    gl.Begin(GL_LINES);
    ForEachMovingBody([t](const physics::AbstractBody& body)
                      { Line(body.m_pos, body.m_pos + body.m_vel * t); });
    gl.End();
    SetColor(math::Vec4(0.4f, 1, 0.4f, 0.9f));
    gl.Begin(GL_POINTS);
    ForEachMovingBody([](const physics::AbstractBody& body) { Vertex(body.m_pos); });
    gl.End();
}

// The water model's links of every particle, and its motion.
void SceneDrawer::DrawParticleDebug()
{
    const rendering::KeepColor color;
    const rendering::AttribScope attributes(GL_ALL_ATTRIB_BITS);
    BeginDebugLayer();
    const Settings& settings = GetSettings();
    const bool neighbors = settings.GetDrawParticleNeighbors();
    const bool centers = settings.GetDrawParticleCenters();
    const real t = GetVelocityLineTime();
    rendering::GLFunctions& gl = rendering::GL();
    for (const physics::ParticlePtr& particle : physics::Simulation::GetInstance()->GetParticles())
    {
        const math::Vec2 p = WaterPosition(particle);
        if (neighbors)
        {
            gl.Begin(GL_LINES);
            SetColor(math::Vec4(0, 1, 0, 0.5f));
            for (size_t i = 0; i < particle->m_neighbors.size(); ++i)
                if (particle->m_neighbors[i].dist != 0)
                    Line(p, p + particle->m_neighbors[i].offset);
            SetColor(math::Vec4(1, 1, 1, 0.5f));
            for (size_t i = 0; i < particle->m_geomContacts.size(); ++i)
            {
                const physics::ParticleGeomContact& contact = particle->m_geomContacts[i];
                Line(p, p + contact.normal * contact.dist);
            }
            gl.End();
        }
        if (centers)
        {
            SetColor(math::Vec4(1, 0, 0, 0.5f));
            gl.Begin(GL_LINES);
            Line(p, p + particle->m_vel * t);
            gl.End();
            Point(p, math::Vec4(1, 1, 1, 0.5f));
        }
    }
}

// The contacts of the last step with their impulse and depth; white while young.
void SceneDrawer::DrawContactDebug()
{
    const rendering::KeepColor color;
    const rendering::AttribScope attributes(GL_ALL_ATTRIB_BITS);
    BeginDebugLayer();
    const real now = physics::Simulation::GetTime();
    rendering::GLFunctions& gl = rendering::GL();
    for (const physics::ContactPtr& contact : m_contacts)
    {
        const math::Vec2 p = contact->m_point;
        const math::Vec2 n = contact->m_normal;
        gl.Begin(GL_LINES);
        SetColor(math::Vec4(0.5f, 0, 0, 0.5f));
        Line(p, p + n * contact->m_accNormalImpulse +
                    contact->m_tangent * contact->m_accTangentImpulse);
        SetColor(math::Vec4(0, 1, 0, 0.5f));
        Line(p, p + n * contact->m_depth);
        gl.End();
        const bool young = now - contact->m_startTime < 0.5;
        Point(p, young ? math::Vec4(1, 1, 1, 1) : math::Vec4(1, 0, 0, 1));
    }
}

// Each cable in a colour of its own: its line over the links, the distance constraints that
// pulled, the points where it touches other bodies and the pull of its line.
void SceneDrawer::DrawConstraintDebug()
{
    const rendering::KeepColor color;
    const rendering::AttribScope attributes(GL_ALL_ATTRIB_BITS);
    BeginDebugLayer();
    const real s = 2 * GetShell().GetCentimeter();
    rendering::GLFunctions& gl = rendering::GL();
    for (const physics::CablePtr& cablePtr : physics::Simulation::GetInstance()->GetCables())
    {
        const physics::Cable& cable = *cablePtr;
        // An idle cable hides nothing of the others.
        if (IsIdle(cable))
            continue;
        const math::Vec3 rgb = CableColor(&cable);
        SetColor(math::Vec4(rgb.x, rgb.y, rgb.z, 0.5f));
        gl.Begin(GL_LINE_STRIP);
        if (!cable.m_hinges.empty())
            Vertex(HingeMiddle(*cable.m_hinges[0]));
        for (size_t i = 1; i < cable.m_hinges.size() && i < cable.m_bodies.size(); ++i)
        {
            Vertex(cable.m_bodies[i]->m_pos);
            Vertex(HingeMiddle(*cable.m_hinges[i]));
        }
        gl.End();
        SetColor(math::Vec4(1, 1, 1, 0.6f));
        gl.Begin(GL_LINES);
        for (size_t i = 0; i < cable.m_distConstraints.size(); ++i)
        {
            const physics::Cable::DistConstraint& distance = cable.m_distConstraints[i];
            if (std::fabs(distance.accImpulse) >= 1e-7f)
                Line(distance.worldA, distance.worldB);
        }
        gl.End();
        for (size_t i = 0; i < cable.m_externalBodies.size(); ++i)
        {
            const physics::Cable::ExternalBodyInfo& point = cable.m_externalBodies[i];
            Point(point.position, math::Vec4(1, 1, 1, 0.6f));
            SetColor(math::Vec4(1, 1, 1, 0.3f));
            gl.Begin(GL_LINES);
            Line(point.position, point.position + point.normal * s);
            gl.End();
        }
        if (std::fabs(cable.m_lineAccImpulse) < 1e-7f || !cable.m_lineActive)
            continue;
        SetColor(math::Vec4(rgb.x, rgb.y, rgb.z, 0.6f));
        gl.Begin(GL_LINES);
        for (size_t i = 0; i < cable.m_constraintBodies.size(); ++i)
        {
            const physics::Cable::ConstraintBodyInfo& body = cable.m_constraintBodies[i];
            Line(body.body->m_pos, body.body->m_pos + body.linear * s);
        }
        gl.End();
    }
}

namespace
{

using BodyPair = std::pair<physics::AbstractBody*, physics::AbstractBody*>;
using PairContacts = util::HashMap_Closed<BodyPair, ContactInfoList>;

// Every contact that pushed, in the list of its body pair, seen from the lower address.
void FetchContacts(const std::vector<physics::ContactPtr>& contacts, PairContacts& pairs)
{
    const util::ProfileScope scope("Contact arrows fetch");
    const real dt = physics::Simulation::GetInstance()->m_timeDelta.Get();
    util::VectorPOD<physics::AbstractBody*> bodies;
    for (const physics::ContactPtr& contact : contacts)
    {
        const math::Vec2 impulse = contact->m_normal * contact->m_accNormalImpulse +
                                   contact->m_tangent * contact->m_accTangentImpulse;
        if (!(impulse.Length() > 0))
            continue;
        bodies.clear();
        contact->GetBodies(bodies);
        if (bodies.size() < 2)
            continue;
        const bool swapped = std::less<physics::AbstractBody*>()(bodies[1], bodies[0]);
        const real g = swapped ? real(-1) : real(1);
        const BodyPair pair =
            swapped ? BodyPair(bodies[1], bodies[0]) : BodyPair(bodies[0], bodies[1]);
        pairs[pair].push_back(ContactInfo{contact->m_point, contact->m_normal * g,
                                          contact->m_tangent * g, impulse * (g / dt),
                                          contact->m_friction});
    }
}

// The pair's friction along its summed friction direction, shared out by normal force; false
// where that sum is of no use.
bool ProjectFriction(const ContactInfoList& contacts, math::Vec2& direction, real& weight)
{
    direction = math::Vec2(0, 0);
    weight = 0;
    for (size_t i = 0; i < contacts.size(); ++i)
    {
        const ContactInfo& c = contacts[i];
        if (std::isfinite(c.force.x) && std::isfinite(c.force.y))
            direction += c.tangent * math::Dot(c.force, c.tangent);
        weight += math::Dot(c.force, c.normal) * c.friction;
    }
    return std::isfinite(direction.x) && std::isfinite(direction.y) && std::isfinite(weight) &&
           weight != 0;
}

// Whether the body is a water particle.
bool IsParticle(const physics::AbstractBody* body)
{
    return dynamic_cast<const physics::Particle*>(body) != nullptr;
}

// The arrows of one pair: the forces on the solid, pointing up where neither is water.
void DrawPairArrows(const BodyPair& pair, const ContactInfoList& contacts,
                    const ForceRenderingAttribs& forces, const ArrowStyle& style)
{
    math::Vec2 projection;
    real weight = 0;
    const bool projected =
        forces.GetFrictionProjection() && ProjectFriction(contacts, projection, weight);
    for (size_t i = 0; i < contacts.size(); ++i)
    {
        const ContactInfo& c = contacts[i];
        const real normalForce = math::Dot(c.force, c.normal);
        math::Vec2 f = c.force;
        math::Vec2 g = projected ? projection * (normalForce * c.friction / weight) : f;
        if (IsParticle(pair.first) || (!IsParticle(pair.second) && normalForce * c.normal.y < 0))
        {
            f = -f;
            g = -g;
        }
        if (forces.GetNormal())
            DrawArrow(style, c.point, c.normal * math::Dot(f, c.normal), forces.GetNormalText(),
                      "N");
        if (forces.GetFriction())
            DrawArrow(style, c.point, c.tangent * math::Dot(g, c.tangent), forces.GetFrictionText(),
                      "N");
    }
}

} // namespace

void SceneDrawer::DrawContactArrows(const std::vector<physics::ContactPtr>& contacts,
                                    const ForceRenderingAttribs& forces, const ArrowStyle& style)
{
    const util::ProfileScope scope("DrawContactArrows");
    PairContacts pairs;
    FetchContacts(contacts, pairs);
    const real distance = forces.GetContactCombinationDistance();
    if (distance > 0)
    {
        const util::ProfileScope combine("Force arrows combine");
        const real d = GetShell().GetCentimeter() * distance;
        for (auto& entry : pairs)
            CombineContacts(entry.second, d);
    }
    for (const auto& entry : pairs)
        DrawPairArrows(entry.first, entry.second, forces, style);
}

} // namespace app
