/*
 * Gives the scene's entities their common base: identity, saving and loading, copying, colour
 * rounding and two key chords. The constructor takes an ID and a colour, then hooks the colour and
 * chord callbacks that later call back into the entity. Serialize and Deserialize run their
 * Reflected counterparts first and then handle the entity's own keys. A destroy press changes the
 * scene directly and pushes a snapshot to the Undoer, while a mirror press is only handed to the
 * shell.
 */
#include "app/entities/Entity.h"

#include "app/base/Shell.h"
#include "app/entities/EnergyTotals.h"
#include "app/scene/Chain.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "physics/body/Geom.h"
#include "script/ReflectedSerializer.h"
#include "util/Callback.h"

#include <cmath>
#include <string>

namespace app
{

// Counts constructions, not living entities: after IDs 0, 1 and 2 the next is 3, even if 1 is
// gone.
uint32_t Entity::s_entityCount = 0;

namespace
{

// The keys every entity writes and reads besides its attributes.
const char* const kEntityIDKey = "entityID";
const char* const kZDepthKey = "zDepth";
const char* const kChainKey = "chain";
const char* const kChainNrKey = "chainNr";
const char* const kButtonDestroyKey = "buttonDestroy";
const char* const kButtonMirrorKey = "buttonMirror";
// Deserialize reads this key and "tracked"; Serialize writes neither.
const char* const kGroupKey = "group";
const char* const kTrackedKey = "tracked";

void WriteChord(script::ReflectedSerializer& serializer, const char* key,
                const input::ButtonInput& chord)
{
    // A chord without keys leaves no entry, and ReadChord then keeps the chord the entity already
    // has.
    if (chord.HasKeys())
        serializer.Set(key, chord.ToString());
}

void ReadChord(const script::ReflectedSerializer& serializer, const char* key,
               input::ButtonInput& chord)
{
    if (serializer.Has(key))
        chord.FromString(serializer.Get<util::String>(key));
}

// Adds a half before flooring, so 0.1236 becomes floor(124.1) / 1000 = 0.124 and 0.1234 becomes
// 0.123.
math::real RoundToThousandths(math::real value)
{
    return std::floor(value * 1000 + math::real(0.5)) / 1000;
}

} // namespace

// "color" starts outside the range of colours, so that every entity saves its own.
Entity::Entity()
    : Reflected("unnamed", util::WeakPtr<script::ClassObject>()), m_selected(false),
      m_highlighted(false), m_buttonDestroy(input::ButtonInput::s_onlyWhileRunning),
      m_buttonMirror(input::ButtonInput::s_onlyWhileRunning), m_transforming(false),
      m_zDepth(math::REAL_INFINITY), m_entityID(s_entityCount++),
      m_color(script::CreateAttrib(this, "color", math::Vec4(2, 2, 2, 2))),
      m_opaqueBorders(script::CreateAttrib(this, "opaqueBorders", true))
{
    // Set before the callback is added, so OnColorChanged does not run for this first colour while
    // the derived part is still unbuilt.
    m_color = GetShell().GetNewColor();
    m_color->AddCallback(util::MakeCallback(&Entity::OnColorChanged, this));
    m_opaqueBorders->ClearDefaultValue();
    m_buttonDestroy.AddCallback(util::MakeCallback(&Entity::OnDestroyChord, this));
    m_buttonMirror.AddCallback(util::MakeCallback(&Entity::OnMirrorChord, this));
}

Entity::~Entity() = default;

void Entity::Serialize(script::ReflectedSerializer& serializer) const
{
    Reflected::Serialize(serializer);
    serializer.SetObject(kEntityIDKey, script::ToObject(int(m_entityID)));
    serializer.SetObject(kZDepthKey, script::ToObject(m_zDepth));
    if (m_chain)
    {
        serializer.SetObject(kChainKey, script::ToObject(int(m_chain->GetNumber())));
        const EntityPtr self(const_cast<Entity*>(this));
        serializer.SetObject(kChainNrKey, script::ToObject(int(m_chain->IndexOf(self))));
    }
    WriteChord(serializer, kButtonDestroyKey, m_buttonDestroy);
    WriteChord(serializer, kButtonMirrorKey, m_buttonMirror);
}

// "entityID", "chain" and "chainNr" are the scene reader's: it maps the stored IDs and
// rebuilds the chains.
void Entity::Deserialize(const script::ReflectedSerializer& serializer)
{
    Reflected::Deserialize(serializer);
    // Goes through the virtual setter, so an override of SetZDepth sees the loaded depth too.
    if (serializer.Has(kZDepthKey))
        SetZDepth(serializer.Get<float>(kZDepthKey));
    if (serializer.Has(kGroupKey))
        JoinNumberedGroup(serializer.Get<int>(kGroupKey));
    // The entity is tracked as a group of its own; a stored false does nothing.
    if (serializer.Has(kTrackedKey) && serializer.Get<bool>(kTrackedKey))
        Scene::GetInstance()->TrackGroup(GroupPtr(new Group(EntityPtr(this))));
    ReadChord(serializer, kButtonDestroyKey, m_buttonDestroy);
    ReadChord(serializer, kButtonMirrorKey, m_buttonMirror);
}

// Older files name a group by number; the entity joins it so that it keeps its group.
void Entity::JoinNumberedGroup(int number)
{
    // Number 7 asks for "group_7", so entities that stored the same number ask for the same group.
    Scene::GetInstance()->GetGroup("group_" + std::to_string(number))->Add(EntityPtr(this));
}

void Entity::Update(math::real) {}

bool Entity::IsAlive() const
{
    return true;
}

bool Entity::IsSelectable() const
{
    return Scene::GetInstance()->PassesFilter(EntityPtr(const_cast<Entity*>(this)));
}

void Entity::BeginTransform()
{
    m_transforming = true;
}

// Nested pairs do not add up: the first EndTransform clears the flag for all of them.
void Entity::EndTransform()
{
    m_transforming = false;
}

void Entity::AddEnergy(EnergyTotals&) const {}

bool Entity::IntersectsBox(const math::BoundingBox2& box) const
{
    return math::BoundingBox2::Intersects(CalcAABB(), box);
}

// Variables that scripts added to the other's scope come along as plain variables.
void Entity::CopyProperties(const Entity* other)
{
    if (!other)
        return;
    for (const script::VariablePtr& variable : other->GetVariables())
    {
        // A variable both entities have keeps its own object here and only takes the value; a
        // missing one gets a new object with the other's constness.
        if (const script::VariablePtr own = FindVariable(variable->GetName()))
            own->SetValue(variable->GetValue());
        else
            AddVariable(script::VariablePtr(new script::Variable(
                variable->GetName(), variable->GetValue(), variable->IsConstant())));
    }
    m_zDepth = other->m_zDepth;
    // The constructor's callbacks are bound to this entity, so only the keys are taken over, not
    // the whole chord.
    m_buttonDestroy.CopyKeys(other->m_buttonDestroy);
    m_buttonMirror.CopyKeys(other->m_buttonMirror);
}

unsigned Entity::Similarity(const Entity* other) const
{
    return !other || m_color.Differs(other->GetColor()) ? 1 : 0;
}

void Entity::SetColor(math::Vec4& color)
{
    color = math::Vec4(RoundToThousandths(color.x), RoundToThousandths(color.y),
                       RoundToThousandths(color.z), RoundToThousandths(color.w));
    m_color = color;
}

void Entity::SetZDepth(math::real depth)
{
    m_zDepth = depth;
}

void Entity::OnColorChanged() {}

bool Entity::DiscContains(const math::Vec2& center, math::real radius, const math::Vec2& point)
{
    // Compares squares to spare the root. The rim is outside: at radius 2 a point 2 away gives 4 <
    // 4, which is false.
    return (point - center).SqrLength() < radius * radius;
}

bool Entity::IsDiscInside(const math::Vec2& center, math::real radius, const physics::Geom& shape)
{
    // Distance counts as negative inside the shape, so the centre must lie deeper than the radius:
    // with radius 0.5, -0.7 passes and -0.5, a disc touching the edge, does not.
    return shape.Distance(center) < -radius;
}

math::BoundingBox2 Entity::SquareAround(const math::Vec2& center, math::real halfSide)
{
    const math::Vec2 extent(halfSide, halfSide);
    return math::BoundingBox2(center - extent, center + extent);
}

// One press removes every entity of the scene bound to an equal chord as one undo step.
void Entity::OnDestroyChord()
{
    // Each entity has its own callback for the chord. The first to run removes all that match, and
    // the others then find themselves out of the scene and return, which keeps the press to one
    // undo step.
    Scene& scene = *Scene::GetInstance();
    if (!m_buttonDestroy.HasKeys() || !scene.HasEntity(EntityPtr(this)))
        return;
    // A copy, because removal changes the scene's list during the loop. Its pointers also keep
    // this entity alive while its chord is still being compared.
    const EntityList entities = scene.m_entityList;
    SnapshotPtr before;
    for (const EntityPtr& entity : entities)
    {
        if (entity->m_buttonDestroy != m_buttonDestroy)
            continue;
        // Taken just before the first removal, so that it still holds every entity about to go.
        if (!before)
            before = SnapshotPtr(new Snapshot);
        scene.RemoveEntity(entity);
    }
    if (before)
        Undoer::GetInstance()->PushSnapshot(before, "UndoDestroy");
}

// The application gathers the requests of one frame by chord and mirrors each set at once.
void Entity::OnMirrorChord()
{
    const EntityPtr self(this);
    if (!m_buttonMirror.HasKeys() || !Scene::GetInstance()->HasEntity(self))
        return;
    // Rebuilt from flags, keys and toggle setting, so the request does not depend on the member
    // chord.
    input::ButtonInput chord(m_buttonMirror.GetFlags());
    chord.CopyKeys(m_buttonMirror);
    chord.SetToggle(m_buttonMirror.IsToggle());
    GetShell().RequestMirror(chord, self);
}

} // namespace app
