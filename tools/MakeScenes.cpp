// Makes the shipped scenes: the start scene "Welcome", the sample scenes and the Vexolets,
// each built with the program's own scene creators and written by its own writer.
// Usage: vexo_makescenes <folder>; the files go to <folder> and <folder>/vexolets.

#include "app/App.h"
#include "app/base/FileInfo.h"
#include "app/files/Serializer.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "rendering/PNGManager.h"
#include "script/Parser.h"
#include "script/ReflectedSerializer.h"
#include "script/TypedAttributes.h"
#include "script/ValueConversions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

namespace
{

using math::Vec2;
using math::Vec4;
using Record = script::ReflectedSerializer;

// Builds small scenes in the process-wide Scene and Simulation, one after another, and saves each
// to a file. For each table entry, main clears the world, makes a fresh Builder, runs the build
// function, checks that no entity is missing and saves. A Builder turns calls into attribute
// records for the serializer's creators; the geometry numbers it returns let later joints and pens
// name their shapes. Main also registers a painter that draws the thumbnail from the same shared
// scene, so the shapes must still be in place while the file is saved.
const int kThumbSide = 512;
const float kPi = 3.14159265f;

// The shapes of the scene being built, by the geometry numbers its joints name.
class Builder
{
public:
    // Made after ClearWorld: numbering and count start at 0 here, and MadeEverything compares that
    // count with the whole entity list, so entities left from an earlier scene would make the
    // check fail.
    Builder() : m_serializer(*app::Serializer::GetInstance()) { m_serializer.BeginReading(); }

    // A fixed shape sits in the world's body.
    int Box(Vec2 pos, Vec2 size, Vec4 color, bool fixed = false, float angle = 0)
    {
        // Shape advances m_lastGeom, so the number returned below is the one just written into
        // this record.
        Record record = Shape(pos, color, fixed, angle);
        record.Set("size", size);
        m_serializer.AddBox(record);
        ++m_made;
        return m_lastGeom;
    }
    int Circle(Vec2 pos, float radius, Vec4 color, bool fixed = false)
    {
        Record record = Shape(pos, color, fixed, 0);
        record.SetObject("radius", script::ToObject(radius));
        m_serializer.AddCircle(record);
        ++m_made;
        return m_lastGeom;
    }
    // The outline about pos, counter-clockwise.
    int Polygon(Vec2 pos, const math::Vec2List& outline, Vec4 color, bool fixed = false)
    {
        Record record = Shape(pos, color, fixed, 0);
        // The attribute takes a list of outlines, so the single outline is wrapped in a list of
        // one.
        record.SetObject("surfaces", script::ToObject(std::vector<math::Vec2List>(1, outline)));
        m_serializer.AddPolygon(record);
        ++m_made;
        return m_lastGeom;
    }
    // The ground y = level, solid below.
    void Ground(float level, Vec4 color)
    {
        // An angle of a quarter turn makes the surface level. The plane uses up a geometry number
        // without returning it, so after a leading Ground the first box is number 2, not 1.
        Record record = Shape(Vec2(0, level), color, false, kPi / 2);
        m_serializer.AddPlane(record);
        ++m_made;
    }
    // Each position is relative to its own shape, or a world position when the geometry is 0, and
    // the two should name the same world point. In the windmill, (0, 0) on the arm at (0, 4) and
    // (0, 2) on the post at (0, 2) both give (0, 4).
    void Hinge(int geom0, Vec2 pos0, int geom1, Vec2 pos1, float size, Vec4 color,
               float motorSpeed = 0, float motorTorque = 0)
    {
        Record record = JointEnds(geom0, pos0, geom1, pos1, size, color);
        // At speed 0 the motor attributes are left out altogether, and motorTorque is then
        // ignored.
        if (motorSpeed != 0)
        {
            record.SetObject("motor", script::ToObject(true));
            record.SetObject("motorSpeed", script::ToObject(motorSpeed));
            record.SetObject("motorTorque", script::ToObject(motorTorque));
        }
        m_serializer.AddHinge(record);
        ++m_made;
    }
    void Weld(int geom0, Vec2 pos0, int geom1, Vec2 pos1, float size, Vec4 color)
    {
        m_serializer.AddFixjoint(JointEnds(geom0, pos0, geom1, pos1, size, color));
        ++m_made;
    }
    // The ends are given as for Hinge but may lie apart; length is set on its own and not derived
    // from their distance.
    void Spring(int geom0, Vec2 pos0, int geom1, Vec2 pos1, float length, float strength,
                Vec4 color)
    {
        Record record = JointEnds(geom0, pos0, geom1, pos1, 0.25f, color);
        record.SetObject("length", script::ToObject(length));
        record.SetObject("strengthFactor", script::ToObject(strength));
        m_serializer.AddSpring(record);
        ++m_made;
    }
    // The pen at a point relative to its shape; a laser on the background (geometry 0) is at
    // its world position, pointing at the angle.
    void Tracer(int geom, Vec2 relPoint, float fadeTime, Vec4 color)
    {
        // A pen has no direction to choose here, so its rotation is fixed at 0.
        Record record = Hook(geom, relPoint, 0.25f, 0, color);
        record.SetObject("fadeTime", script::ToObject(fadeTime));
        m_serializer.AddPen(record);
        ++m_made;
    }
    void Laser(Vec2 pos, float angle, float fadeDist, Vec4 color)
    {
        // Geometry 0 makes relPoint a world position, so the laser hangs on no shape.
        Record record = Hook(0, pos, 0.5f, angle, color);
        record.SetObject("fadeDist", script::ToObject(fadeDist));
        m_serializer.AddLaserPen(record);
        ++m_made;
    }
    // A block of water: columns by rows of particles, spacing apart, from the lower left.
    void Water(Vec2 lowerLeft, int columns, int rows, float spacing)
    {
        // The two lists run in parallel: each position needs a velocity at the same index, here
        // zero so the water starts at rest.
        math::Vec2List positions;
        math::Vec2List velocities;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
            {
                // Every other row shifted by half a step packs the block.
                const float shift = (row % 2) * spacing / 2;
                // With spacing 0.1, row 0 starts at the left edge and row 1 starts 0.05 further
                // right; the block is therefore half a step wider than its columns alone.
                positions.push_back(lowerLeft + Vec2(column * spacing + shift, row * spacing));
                velocities.push_back(Vec2(0, 0));
            }
        Record record;
        record.SetObject("vecs", script::ToObject(positions));
        record.SetObject("vels", script::ToObject(velocities));
        // m_made stays unchanged, because water lives as particles in the simulation and the count
        // is matched against the entity list.
        m_serializer.AddWater(record);
    }
    // Links of one chain: the entity made last joins it at the index.
    void LastJoinsChain(int chain, int index)
    {
        // Call this straight after the creator of the link: it takes the back of the entity list,
        // so a hinge made in between would join the chain instead. The list must not be empty.
        Record record;
        record.SetObject("chain", script::ToObject(chain));
        record.SetObject("chainNr", script::ToObject(index));
        const app::EntityPtr last = app::Scene::GetInstance()->m_entityList.back();
        m_serializer.ReadChain(record, last);
    }
    void Attribute(const char* name, const script::ObjectPtr& value)
    {
        // Works on the newest entity, so it has to follow the creator of the shape it is meant for
        // before anything else is made.
        const app::EntityPtr last = app::Scene::GetInstance()->m_entityList.back();
        const script::VariablePtr variable = last->FindVariable(name);
        // A misspelt name stops the tool with status 1 rather than letting a scene be saved
        // without the setting.
        if (!variable)
        {
            std::fprintf(stderr, "no attribute %s\n", name);
            std::exit(1);
        }
        variable->SetValue(value);
    }

    // A creator that refused its record leaves the entity out, with the reason logged.
    bool MadeEverything() const { return app::Scene::GetInstance()->m_entityList.size() == m_made; }

private:
    // Writes the attributes that all shapes share. The number is advanced before use, so shapes
    // count from 1 and 0 stays free for the background. A shape that is not fixed gets no body
    // attribute at all.
    Record Shape(Vec2 pos, Vec4 color, bool fixed, float angle)
    {
        Record record;
        record.SetObject("geomID", script::ToObject(++m_lastGeom));
        record.Set("pos", pos);
        record.SetObject("angle", script::ToObject(angle));
        record.SetObject("color", script::ToObject(color));
        if (fixed)
            record.SetObject(
                "body", script::ToObject(
                            int(physics::Simulation::GetInstance()->GetWorldBody()->GetBodyID())));
        return record;
    }
    // Geometry numbers must come from shapes already made by this Builder, or be 0 for the
    // background, whose position is then in world coordinates.
    static Record JointEnds(int geom0, Vec2 pos0, int geom1, Vec2 pos1, float size, Vec4 color)
    {
        Record record;
        record.SetObject("geom0", script::ToObject(geom0));
        record.Set("geom0pos", pos0);
        record.SetObject("geom1", script::ToObject(geom1));
        record.Set("geom1pos", pos1);
        record.SetObject("size", script::ToObject(size));
        record.SetObject("color", script::ToObject(color));
        return record;
    }
    // The attributes shared by pens and lasers, which attach to one geometry where joints need
    // two.
    static Record Hook(int geom, Vec2 relPoint, float size, float rotation, Vec4 color)
    {
        Record record;
        record.SetObject("geom", script::ToObject(geom));
        record.Set("relPoint", relPoint);
        record.SetObject("size", script::ToObject(size));
        record.SetObject("rotation", script::ToObject(rotation));
        record.SetObject("color", script::ToObject(color));
        return record;
    }

    app::Serializer& m_serializer;
    // The number given out last; 0 until the first shape is made.
    int m_lastGeom = 0;
    // Counts creator calls, including those that were refused, which is how a refusal shows up as
    // a difference from the entity list.
    size_t m_made = 0;
};

// Colours of the shipped scenes.
const Vec4 kEarth(0.42f, 0.36f, 0.27f, 1);
// Components are red, green, blue and opacity, each from 0 to 1.
const Vec4 kStone(0.55f, 0.55f, 0.58f, 1);
const Vec4 kRed(0.85f, 0.25f, 0.2f, 1);
const Vec4 kOrange(0.95f, 0.6f, 0.15f, 1);
const Vec4 kYellow(0.95f, 0.85f, 0.25f, 1);
const Vec4 kGreen(0.3f, 0.7f, 0.3f, 1);
const Vec4 kBlue(0.25f, 0.45f, 0.85f, 1);
const Vec4 kWood(0.6f, 0.42f, 0.25f, 1);
// The low opacity lets the sky and earlier shapes show through: the thumbnail moves a pixel 35% of
// the way to this colour.
const Vec4 kGlass(0.7f, 0.85f, 0.95f, 0.35f);
const Vec4 kSteel(0.3f, 0.3f, 0.35f, 1);
const Vec4 kWhite(1, 1, 1, 1);

// An equilateral triangle about its centroid, in the counter-clockwise order Polygon expects. For
// side 1.5 the height is about 1.30, so the base lies at -0.43 and the tip at 0.87.
math::Vec2List Triangle(float side)
{
    const float h = side * std::sqrt(3.0f) / 2;
    math::Vec2List corners;
    corners.push_back(Vec2(-side / 2, -h / 3));
    corners.push_back(Vec2(side / 2, -h / 3));
    corners.push_back(Vec2(0, 2 * h / 3));
    return corners;
}

// A fixed open tank: floor and two walls, its inside from x0 to x1 above y0.
void Tank(Builder& b, float x0, float x1, float y0, float height)
{
    // The walls stand outside the given inside, and the floor reaches under both. Tank(b, 6, 11,
    // 0.3f, 1.6f) gives a floor 5.6 wide from y = 0 to 0.3, resting on the ground, and walls
    // centred at x = 5.85 and 11.15 that end at y = 1.9.
    const float wall = 0.3f;
    b.Box(Vec2((x0 + x1) / 2, y0 - wall / 2), Vec2(x1 - x0 + 2 * wall, wall), kStone, true);
    b.Box(Vec2(x0 - wall / 2, y0 + height / 2), Vec2(wall, height), kStone, true);
    b.Box(Vec2(x1 + wall / 2, y0 + height / 2), Vec2(wall, height), kStone, true);
}

void Describe(const char* title, const char* description)
{
    // FileInfo is shared by all scenes, so each build function calls this to replace the title,
    // author and description of the scene before.
    app::FileInfo& info = *app::FileInfo::GetInstance();
    info.m_title->Set(title);
    info.m_author->Set("The Vexo makers");
    info.m_description->Set(description);
}

void BuildWelcome(Builder& b)
{
    Describe("Welcome to Vexo",
             "Press Space to start the world. The motor turns the red windmill, whose pen draws "
             "its path; the laser shines through a glass prism into the pool; drag anything "
             "with the mouse, draw new shapes with the tools and undo with Ctrl+Z.");
    b.Ground(0, kEarth);
    // A small stack of boxes and a few balls beside it.
    for (int i = 0; i < 3; ++i)
        b.Box(Vec2(-6, 0.5f + i), Vec2(1, 1), i % 2 ? kOrange : kYellow);
    b.Box(Vec2(-4.5f, 0.5f), Vec2(1, 1), kGreen);
    // The centre height equals the radius, so the ball starts just touching the ground at y = 0.
    b.Circle(Vec2(-3, 0.5f), 0.5f, kBlue);
    b.Circle(Vec2(-2, 0.35f), 0.35f, kRed);
    // The windmill: a post on the ground, an arm turned by a motor, a pen at its tip.
    const int post = b.Box(Vec2(0, 2), Vec2(0.4f, 4), kWood, true);
    // The arm is centred on the top of the post, which spans y = 0 to 4.
    const int arm = b.Box(Vec2(0, 4), Vec2(3, 0.3f), kRed);
    // Speed 1 and torque 200 turn this hinge into a motor.
    b.Hinge(arm, Vec2(0, 0), post, Vec2(0, 2), 0.4f, kSteel, 1.0f, 200);
    // The arm reaches 1.5 to each side, so 1.4 puts the pen just inside its tip.
    b.Tracer(arm, Vec2(1.4f, 0), 4, kBlue);
    // A weight hanging from the sky by a spring.
    const int weight = b.Box(Vec2(3.5f, 4), Vec2(0.8f, 0.8f), kGreen);
    // The upper end is fixed in the world at y = 7 and the lower one sits on the top edge of the
    // weight at 4.4, so the ends start 2.6 apart against a length of 2.
    b.Spring(0, Vec2(3.5f, 7), weight, Vec2(0, 0.4f), 2, 0.5f, kSteel);
    // The laser, the prism and the pool.
    Tank(b, 6, 11, 0.3f, 1.6f);
    // 48 columns from 6.1 end at 10.8, or 10.85 in the shifted rows, which stays inside the right
    // wall at 11. The 8 rows end at 1.1, below the rim at 1.9.
    b.Water(Vec2(6.1f, 0.4f), 48, 8, 0.1f);
    b.Polygon(Vec2(7, 4), Triangle(1.5f), kGlass, true);
    // Falling at 0.45 radians, the ray is at about y = 4.29 when it reaches x = 7, between the
    // prism's base at 3.57 and its tip at 4.87. Moving either one means working out the angle
    // again.
    b.Laser(Vec2(4.5f, 5.5f), -0.45f, 30, kRed);
}

void BuildWater(Builder& b)
{
    Describe("Water", "A tank of water: the light wooden box floats, the stone ball sinks. Pour "
                      "more water with the water tools and watch it find its level.");
    b.Ground(0, kEarth);
    Tank(b, -4, 4, 0.3f, 3);
    // The top row lies at y = 1.7, so the box and the ball made below start above the water and
    // drop in.
    b.Water(Vec2(-3.9f, 0.4f), 77, 14, 0.1f);
    b.Box(Vec2(-1.5f, 3), Vec2(1.2f, 0.6f), kWood);
    // Must stay between the box and the ball, since it changes the entity made last.
    b.Attribute("density", script::ToObject(0.3f));
    b.Circle(Vec2(1.5f, 4), 0.4f, kStone);
    b.Attribute("density", script::ToObject(4.0f));
}

void BuildChains(Builder& b)
{
    Describe("Chains and welds",
             "A bridge of planks hinged link to link between two posts, and a welded frame "
             "dropped on it. Break the chain from the context menu, or weld more with the "
             "fixed-joint tool.");
    b.Ground(0, kEarth);
    const int left = b.Box(Vec2(-5, 1.5f), Vec2(0.5f, 3), kStone, true);
    const int right = b.Box(Vec2(5, 1.5f), Vec2(0.5f, 3), kStone, true);
    const int links = 9;
    // The inner faces of the posts are at x = -4.75 and 4.75, a gap of 9.5 that nine planks of
    // about 1.056 fill exactly.
    const float length = 9.5f / links;
    int previous = left;
    // Relative to the left post this is its inner face at world (-4.75, 2.9), the height at which
    // the planks are laid.
    Vec2 previousEnd(0.25f, 1.4f);
    for (int i = 0; i < links; ++i)
    {
        // The centre of plank i: the first lies at about -4.22, so its left end meets the post at
        // -4.75.
        const float x = -4.75f + length * (i + 0.5f);
        const int plank = b.Box(Vec2(x, 2.9f), Vec2(length, 0.2f), kWood);
        // Has to come before the hinge, which would otherwise be the newest entity and take the
        // plank's place in the chain.
        b.LastJoinsChain(1, i);
        b.Hinge(previous, previousEnd, plank, Vec2(-length / 2, 0), 0.15f, kSteel);
        // The right end of this plank becomes the left anchor of the next hinge.
        previous = plank;
        previousEnd = Vec2(length / 2, 0);
    }
    // Closes the bridge: nine planks need ten hinges, and the loop makes one for the left end of
    // each plank.
    b.Hinge(previous, previousEnd, right, Vec2(-0.25f, 1.4f), 0.15f, kSteel);
    // The welded frame: a floor, two sides and a roof.
    const int floor = b.Box(Vec2(0, 5), Vec2(2, 0.25f), kRed);
    // The sides run from y = 5.125 to 6.625, exactly between the top of the floor and the
    // underside of the roof.
    const int side0 = b.Box(Vec2(-0.875f, 5.875f), Vec2(0.25f, 1.5f), kRed);
    const int side1 = b.Box(Vec2(0.875f, 5.875f), Vec2(0.25f, 1.5f), kRed);
    const int roof = b.Box(Vec2(0, 6.75f), Vec2(2, 0.25f), kRed);
    // Both anchors give the world point (-0.875, 5), on the centre line of the floor; the other
    // three welds pair up in the same way.
    b.Weld(floor, Vec2(-0.875f, 0), side0, Vec2(0, -0.875f), 0.2f, kYellow);
    b.Weld(floor, Vec2(0.875f, 0), side1, Vec2(0, -0.875f), 0.2f, kYellow);
    b.Weld(roof, Vec2(-0.875f, 0), side0, Vec2(0, 0.875f), 0.2f, kYellow);
    b.Weld(roof, Vec2(0.875f, 0), side1, Vec2(0, 0.875f), 0.2f, kYellow);
}

void BuildOptics(Builder& b)
{
    Describe("Optics", "Three lasers meet glass: a prism splits the white light into its "
                       "colours, a glass ball bends the others. Turn a laser with the rotate "
                       "tool and watch the rays follow.");
    b.Ground(0, kEarth);
    b.Polygon(Vec2(0, 3), Triangle(2.5f), kGlass, true);
    b.Circle(Vec2(4, 2), 1, kGlass, true);
    b.Box(Vec2(-3, 1), Vec2(2, 0.6f), kGlass, true);
    b.Laser(Vec2(-6, 2.5f), 0.08f, 40, kWhite);
    // At 0.9 radians downwards the ray reaches about y = 1.96 at x = 4, close to the centre of the
    // glass ball.
    b.Laser(Vec2(0, 7), -0.9f, 40, kGreen);
    b.Laser(Vec2(-6, 1.6f), -0.12f, 40, kBlue);
}

void BuildSprings(Builder& b)
{
    Describe("Springs",
             "Four weights on springs from soft to stiff, and two balls held apart by a spring "
             "that bounce along the ground. Start the world and watch them swing.");
    b.Ground(0, kEarth);
    // One entry for each weight, so the loop bound below has to match the number of entries.
    const float strengths[] = {0.1f, 0.25f, 0.5f, 1.0f};
    for (int i = 0; i < 4; ++i)
    {
        const float x = -4.5f + 2 * i;
        const int weight = b.Box(Vec2(x, 4), Vec2(0.7f, 0.7f), i % 2 ? kOrange : kBlue);
        // All four hang alike, with ends 2.65 apart and length 2.5, so strength is what makes them
        // swing differently.
        b.Spring(0, Vec2(x, 7), weight, Vec2(0, 0.35f), 2.5f, strengths[i], kSteel);
    }
    const int first = b.Circle(Vec2(3.5f, 1.5f), 0.45f, kRed);
    const int second = b.Circle(Vec2(5.5f, 2), 0.45f, kGreen);
    // Both ends sit at the centres of the balls, about 2.06 apart at the start against a length of
    // 1.5.
    b.Spring(first, Vec2(0, 0), second, Vec2(0, 0), 1.5f, 0.5f, kSteel);
}

void BuildCart(Builder& b)
{
    Describe("Cart", "A box on two wheels; the rear wheel has a motor.");
    const int body = b.Box(Vec2(0, 1), Vec2(3, 0.6f), kBlue);
    const int rear = b.Circle(Vec2(-1, 0.5f), 0.5f, kSteel);
    const int front = b.Circle(Vec2(1, 0.5f), 0.5f, kSteel);
    // The anchor on the body, (-1, -0.5) from its centre at (0, 1), is the centre of the wheel at
    // (-1, 0.5).
    b.Hinge(rear, Vec2(0, 0), body, Vec2(-1, -0.5f), 0.25f, kYellow, 2, 100);
    // Without a speed this hinge gets no motor and the wheel turns freely.
    b.Hinge(front, Vec2(0, 0), body, Vec2(1, -0.5f), 0.25f, kYellow);
}

void BuildPendulum(Builder& b)
{
    Describe("Pendulum", "A bob on a rod, hinged where it is dropped, with a pen that draws "
                         "its swing.");
    const int rod = b.Box(Vec2(1.5f, 0), Vec2(3, 0.15f), kWood);
    const int bob = b.Circle(Vec2(3.3f, 0), 0.4f, kRed);
    // The end of the rod and the inner anchor of the bob meet at world (3, 0).
    b.Weld(rod, Vec2(1.5f, 0), bob, Vec2(-0.3f, 0), 0.15f, kSteel);
    // Hung on the background at the origin, where the left end of the rod lies.
    b.Hinge(0, Vec2(0, 0), rod, Vec2(-1.5f, 0), 0.25f, kSteel);
    b.Tracer(bob, Vec2(0, 0), 3, kBlue);
}

// A picture of the scene being saved, painted point by point from its shapes: a sky above
// and every entity in the scene's order, the water as small drops.
struct View
{
    // The world point shown in the middle of the picture.
    Vec2 centre;
    // World units per pixel: multiply to go from pixels to the world, divide to go back.
    float scale;
};

// The box of every finite entity; false without any.
bool SceneBox(math::BoundingBox2& all)
{
    bool any = false;
    for (const app::EntityPtr& entity : app::Scene::GetInstance()->m_entityList)
    {
        const math::BoundingBox2 box = entity->CalcAABB();
        // One unbounded entity would stretch the joint box to infinity and leave no usable scale,
        // and a box whose minimum exceeds its maximum is empty.
        if (!std::isfinite(box.min.x) || !std::isfinite(box.max.x) || !std::isfinite(box.min.y) ||
            !std::isfinite(box.max.y) || box.min.x > box.max.x)
            continue;
        // The first box found is taken whole, since the caller's box holds nothing to compare with
        // yet.
        if (!any)
            all = box;
        all.min = Vec2(std::min(all.min.x, box.min.x), std::min(all.min.y, box.min.y));
        all.max = Vec2(std::max(all.max.x, box.max.x), std::max(all.max.y, box.max.y));
        any = true;
    }
    return any;
}

View FitView()
{
    math::BoundingBox2 all;
    // Without any finite entity the picture shows 10 units across around the origin.
    if (!SceneBox(all))
        return {Vec2(0, 0), 10.0f / kThumbSide};
    // The picture is square, so the longer side decides. An extent of 20 gives 20 * 1.15 + 1 = 24
    // units, about 0.047 per pixel; the added 1 keeps a margin around very small scenes.
    const float side = std::max(all.max.x - all.min.x, all.max.y - all.min.y) * 1.15f + 1;
    return {(all.min + all.max) * 0.5f, side / kThumbSide};
}

// The scene opens with all of it in view in a window of the first start's size.
void FrameCamera()
{
    math::BoundingBox2 all;
    // Leaves the camera as it is when there is nothing to frame.
    if (!SceneBox(all))
        return;
    app::Camera& camera = app::Scene::GetInstance()->GetCamera();
    // Adds a margin of one unit on each side, which also keeps the divisions below away from zero.
    const Vec2 size = all.max - all.min + Vec2(2, 2);
    // The smaller ratio lets both directions fit, and rounding down never crops: a size of 20 by
    // 12 gives min(40, 50) = 40. A size above 800 by 600 would round to 0.
    const float zoom = std::floor(std::min(800 / size.x, 600 / size.y));
    // Through its attributes, as a scene text sets it.
    camera.FindVariable("pan")->SetValue(script::ToObject((all.min + all.max) * 0.5f));
    camera.FindVariable("zoom")->SetValue(script::ToObject(zoom));
}

// The pixels that water covers: each drop marks the pixels within its radius.
std::vector<bool> WaterMask(const View& view)
{
    // A radius in world units. At a spacing of 0.1 neighbouring drops overlap, so a block of water
    // looks closed.
    const float drop = 0.07f;
    std::vector<bool> mask(size_t(kThumbSide) * kThumbSide, false);
    // The drop's radius in pixels, rounded up so the square searched holds the whole drop. At 0.05
    // units per pixel reach is 2; the pixel next to the centre is marked, while the diagonal one,
    // 0.0707 away, is not.
    const int reach = int(std::ceil(drop / view.scale));
    for (const physics::ParticlePtr& particle : physics::Simulation::GetInstance()->GetParticles())
    {
        const Vec2 at = (particle->m_pos - view.centre) * (1 / view.scale);
        // Adding half the side moves the origin from the middle of the view to its lower left
        // corner, so row 0 is the lowest in the world.
        const int cx = int(std::floor(at.x)) + kThumbSide / 2;
        const int cy = int(std::floor(at.y)) + kThumbSide / 2;
        // The limits keep the indices inside the mask; a drop wholly outside the view gives an
        // empty range.
        for (int y = std::max(0, cy - reach); y <= std::min(kThumbSide - 1, cy + reach); ++y)
            for (int x = std::max(0, cx - reach); x <= std::min(kThumbSide - 1, cx + reach); ++x)
                if (Vec2(float(x - cx), float(y - cy)).Length() * view.scale <= drop)
                    mask[size_t(y) * kThumbSide + x] = true;
    }
    return mask;
}

// Paints the scene as it stands when called and hands back the encoded picture through png.
void PaintThumbnail(util::VectorPOD<char>& png)
{
    const View view = FitView();
    const app::Scene& scene = *app::Scene::GetInstance();
    // Worked out once in advance, so the pixel loop needs a single lookup instead of a search
    // through all particles.
    const std::vector<bool> water = WaterMask(view);
    std::vector<unsigned char> rgb(size_t(kThumbSide) * kThumbSide * 3);
    for (int y = 0; y < kThumbSide; ++y)
        for (int x = 0; x < kThumbSide; ++x)
        {
            // Samples the middle of the pixel, hence the 0.5: column 256 lies half a pixel to the
            // right of the view's centre.
            const Vec2 point =
                view.centre +
                Vec2(x - kThumbSide / 2 + 0.5f, y - kThumbSide / 2 + 0.5f) * view.scale;
            // The sky, lighter towards the horizon.
            const float t = float(y) / kThumbSide;
            // The bottom row has t = 0 and gives (0.8, 0.9, 0.95); towards the top it nears (0.55,
            // 0.7, 0.95).
            float colour[3] = {0.55f + 0.25f * (1 - t), 0.7f + 0.2f * (1 - t), 0.95f};
            const auto blend = [&](const Vec4& over)
            {
                // Opacity is limited to 0 to 1, so a blend cannot overshoot: 0 keeps the colour
                // below and 1 replaces it.
                const float a = std::min(1.0f, std::max(0.0f, over.w));
                const float rgbOver[3] = {over.x, over.y, over.z};
                for (int c = 0; c < 3; ++c)
                    colour[c] += (rgbOver[c] - colour[c]) * a;
            };
            // Blended before the entities, so shapes are painted over the water.
            if (water[size_t(y) * kThumbSide + x])
                blend(Vec4(0.2f, 0.4f, 0.9f, 0.8f));
            for (const app::EntityPtr& entity : scene.m_entityList)
            {
                // The box rules out most misses before the exact hit test, which matters with
                // 262,144 pixels each going through the whole list.
                const math::BoundingBox2 box = entity->CalcAABB();
                if (point.x < box.min.x || point.x > box.max.x || point.y < box.min.y ||
                    point.y > box.max.y)
                    continue;
                // Blending in list order puts later entities on top of earlier ones.
                if (entity->HitTest(point))
                    blend(entity->GetColor());
            }
            // Three bytes per pixel, row after row, with the same row order as the water mask.
            unsigned char* pixel = &rgb[(size_t(y) * kThumbSide + x) * 3];
            for (int c = 0; c < 3; ++c)
                pixel[c] =
                    (unsigned char)(std::lround(255 * std::min(1.0f, std::max(0.0f, colour[c]))));
        }
    rendering::PNGManager::GetInstance()->SavePNG(rgb.data(), kThumbSide, kThumbSide, false, png);
}

// Has to run before each Builder is made. The selection keeps its own lists and the water lives in
// the simulation, so both are emptied separately from the scene's entities.
void ClearWorld()
{
    app::Scene& scene = *app::Scene::GetInstance();
    scene.ClearScene();
    scene.RemoveAllEntities();
    scene.m_selection->m_entities.clear();
    scene.m_selection->m_particles.clear();
    physics::Simulation::GetInstance()->ClearParticles();
}

// Makes the shared services known to the script root before any scene is built; main calls it
// once.
void Publish()
{
    const script::ReflectedPtr root = script::Parser::GetInstance()->GetRootScope();
    const auto once = [&](const char* name, script::Reflected* object)
    {
        // The name serves just for this test, as Publish receives the object alone. A service
        // already present in the root scope is not published again.
        if (!root->HasVariable(name))
            script::Reflected::Publish(script::ReflectedPtr(object));
    };
    once("Sim", physics::Simulation::GetInstance());
    once("Scene", app::Scene::GetInstance());
    once("App", app::App::GetInstance());
    once("FileInfo", app::FileInfo::GetInstance());
}

// Runs before saving, so a scene with a missing entity is never written; files saved earlier in
// the run stay on disk.
void Check(const Builder& builder, const char* file)
{
    if (builder.MadeEverything())
        return;
    std::fprintf(stderr, "%s: a creator refused its record\n", file);
    // Ends the process at once, without running destructors of the shared services.
    std::_Exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // The table's file names are appended directly, so the separator has to be part of the folder.
    const util::String folder = util::String(argv[1]) + "/";
    // Creates the target folder too, along with missing parents; folders that already exist are no
    // error.
    std::filesystem::create_directories(folder + "vexolets");
    app::Serializer& serializer = *app::Serializer::GetInstance();
    Publish();
    // Set before the first save so that the painter is in place for all the files.
    app::Serializer::SetThumbnailPainter(&PaintThumbnail);
    const struct
    {
        const char* file;
        void (*build)(Builder&);
    } scenes[] = {{"Welcome.vxz", &BuildWelcome},
                  {"Water.vxz", &BuildWater},
                  {"ChainsAndWelds.vxz", &BuildChains},
                  {"Optics.vxz", &BuildOptics},
                  {"Springs.vxz", &BuildSprings}},
      vexolets[] = {{"vexolets/Cart.vxz", &BuildCart}, {"vexolets/Pendulum.vxz", &BuildPendulum}};
    try
    {
        for (const auto& scene : scenes)
        {
            // The order matters: clear, build, check, frame, save. Framing needs the finished
            // shapes, and the camera has to be set before the scene is written.
            ClearWorld();
            Builder builder;
            scene.build(builder);
            Check(builder, scene.file);
            FrameCamera();
            serializer.SaveScene(folder + scene.file);
        }
        for (const auto& vexolet : vexolets)
        {
            ClearWorld();
            Builder builder;
            vexolet.build(builder);
            Check(builder, vexolet.file);
            // Saves the serializer's loaded group instead of the scene, and no camera is framed
            // for it.
            serializer.SaveVexolet(serializer.m_loadedGroup, folder + vexolet.file);
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        std::_Exit(1);
    }
    // _Exit does not flush the standard streams, so pending output would be lost without this.
    std::fflush(stdout);
    // The services live to the end of the process, as in the program.
    std::_Exit(0);
}
