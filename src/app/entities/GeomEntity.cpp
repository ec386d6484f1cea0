/*
 * Ties a scene entity to one physics shape and keeps the two in step. Script attributes, colour
 * and depth are kept in the entity and passed on to the shape when they change, while position,
 * angle and fall-off are read from the shape itself. The shape may move between bodies through
 * welding, so m_body is only a cache that methods renew from the shape before they use it. When a
 * script sets a collision handler, a listener joins the shape's set; a contact then goes from the
 * listener to the entity, which builds the argument object and runs the handler.
 */
#include "app/entities/GeomEntity.h"

#include "app/base/Defaults.h"
#include "app/base/Shell.h"
#include "app/entities/ClosureSwap.h"
#include "logging/Log.h"
#include "physics/Simulation.h"
#include "physics/constraint/Contact.h"
#include "rendering/TextureManager.h"
#include "script/Objects.h"
#include "script/Parser.h"
#include "script/ReflectedSerializer.h"
#include "script/Settings.h"
#include "util/Assert.h"
#include "util/Callback.h"
#include "util/Exception.h"

#include <cmath>

namespace app
{

namespace
{

// Shared by reading and writing, so a changed key or value name no longer matches scenes already
// saved.
const char* const kGeomIDKey = "geomID";
const char* const kPosKey = "pos";
const char* const kAngleKey = "angle";
const char* const kAttractionFalloffKey = "attractionFalloff";
const char* const kBodyKey = "body";
const char* const kQuadratic = "Quadratic";
const char* const kLinear = "Linear";

const math::real kDefaultFrictionAndRestitution = 0.5;

// Repeating, mipmapped and smooth: the way shapes show their textures.
rendering::Texture::ImageType ShapeTextureType()
{
    const uint32_t kRGBA = 0x1908;
    return rendering::Texture::ImageType{kRGBA, true, rendering::Texture::Sampling{0, 0, 1, 1, 1}};
}

template <class T> bool Differ(const script::AttribHandle<T>& a, const script::AttribHandle<T>& b)
{
    return a.Differs(b.Get());
}

script::ObjectPtr PairToList(const math::Vec2& value)
{
    return script::ToObject(value);
}

} // namespace

GeomEntity::MyCollideListener::MyCollideListener(GeomEntity* entity) : m_entity(entity) {}

GeomEntity::MyCollideListener::~MyCollideListener() = default;

void GeomEntity::MyCollideListener::OnCollide(physics::AbstractGeom*, physics::AbstractGeom* other,
                                              physics::Contact* contact)
{
    // The simulation may still hold the listener when the entity is gone; the weak reference then
    // turns the call into nothing.
    if (GeomEntity* entity = m_entity.Get())
        entity->OnCollide(other, contact);
}

// The body is looked up through m_geom, so m_geom has to be declared before m_body. Friction,
// restitution, killer and immortal start from the shape's own values, so wrapping a shape does not
// change them.
GeomEntity::GeomEntity(const physics::GeomPtr& geom)
    : m_geom(geom), m_body(GetBody()),
      m_friction(script::CreateAttrib(this, "friction", float(geom->GetFriction()))),
      m_restitution(script::CreateAttrib(this, "restitution", float(geom->GetRestitution()))),
      m_collideSet(script::CreateAttrib(this, "collideSet", 1)),
      m_collideWater(script::CreateAttrib(this, "collideWater", true)),
      m_heteroCollide(script::CreateAttrib(this, "heteroCollide", false)),
      m_attraction(script::CreateAttrib(this, "attraction", 0.0f)),
      m_killer(script::CreateAttrib(this, "killer", geom->IsKiller())),
      m_immortal(script::CreateAttrib(this, "immortal", geom->IsImmortal())),
      m_drawBorder(script::CreateAttrib(this, "drawBorder", Defaults::GetInstance()->GetBorders())),
      m_texture(script::CreateAttrib(this, "texture", util::String())),
      m_textureMatrix(script::CreateAttrib(this, "textureMatrix", math::Mat3()))
{
    SetReflectedName("geometry");
    // Only the value that counts as default; the current one, taken from the shape above, stays as
    // it is.
    m_friction->SetDefaultValue(kDefaultFrictionAndRestitution);
    m_restitution->SetDefaultValue(kDefaultFrictionAndRestitution);
    m_killer->SetDefaultValue(false);
    m_immortal->SetDefaultValue(false);
    // The starting value comes from Defaults, which can vary, so no fixed default is kept for it.
    m_drawBorder->ClearDefaultValue();
    // The base class set colour and depth before this shape was known, so they are handed over
    // once here.
    m_geom->SetColor(GetColor());
    m_geom->SetZDepth(m_zDepth);
    // The way back from a shape to its entity: another entity's collision handler finds its
    // "other" through it.
    m_geom->m_owner = this;
    AddGeomCallbacks();
    m_onCollide.Reset(new script::FunctionAttrib("onCollide", script::EmptyFunctionOfE()));
    // The listener is put in or taken out each time the script changes the handler, so the
    // attribute's value decides alone whether contacts are reported.
    m_onCollide->GetCallbacks().Add(util::MakeCallback(&GeomEntity::UpdateCollideListener, this));
    AddVariable(script::VariablePtr(m_onCollide.Get()));
    m_texture->AddCallback(util::MakeCallback(&GeomEntity::OnTextureChanged, this));
}

// The listener must not outlive the entity in the shape's set: the shape may stay in the world.
GeomEntity::~GeomEntity()
{
    TakeCollideListenerOut();
}

// Each setting reaches the shape only when it really changes.
void GeomEntity::AddGeomCallbacks()
{
    // The lambdas keep this raw pointer, which is good for as long as m_geom holds the shape.
    physics::Geom* geom = m_geom.Get();
    const auto bind = [this](auto& handle, auto write)
    { handle->AddCallback(util::CallbackPtr(new util::Callback(write, this))); };
    bind(m_friction, [this, geom] { geom->SetFriction(m_friction.Get()); });
    bind(m_restitution, [this, geom] { geom->SetRestitution(m_restitution.Get()); });
    // A negative script number wraps round: -1 becomes the largest unsigned value, with every bit
    // set.
    bind(m_collideSet, [this, geom] { geom->SetCollideSet(unsigned(m_collideSet.Get())); });
    bind(m_collideWater, [this, geom] { geom->SetCollideWater(m_collideWater.Get()); });
    bind(m_heteroCollide, [this, geom] { geom->SetHeteroCollide(m_heteroCollide.Get()); });
    bind(m_attraction, [this, geom] { geom->SetAttraction(m_attraction.Get()); });
    bind(m_killer, [this, geom] { geom->SetKiller(m_killer.Get()); });
    bind(m_immortal, [this, geom] { geom->SetImmortal(m_immortal.Get()); });
}

void GeomEntity::Serialize(script::ReflectedSerializer& serializer) const
{
    Entity::Serialize(serializer);
    // The world transform, not the place within the body, so a welded shape is saved where it is
    // seen.
    const physics::Transform& transform = m_geom->GetWorldTransform();
    serializer.SetObject(kGeomIDKey, script::ToObject(int(m_geom->GetGeomID())));
    serializer.Set(kPosKey, math::Vec2(transform.tx, transform.ty));
    // Taken from sine and cosine, so whole turns are lost and the result lies between -pi and pi:
    // a shape turned by 3 pi / 2 is saved as -pi / 2.
    serializer.SetObject(kAngleKey, script::ToObject(std::atan2(transform.sin, transform.cos)));
    // The fall-off means nothing without attraction, so it is written only when there is some.
    if (m_attraction.Get() != 0)
        serializer.Set(kAttractionFalloffKey,
                       util::String(m_geom->GetAttractType() == physics::Geom::ATTRACT_QUADRATIC
                                        ? kQuadratic
                                        : kLinear));
    const physics::BodyPtr& body = RefreshBody();
    // The body is named only for a shape that shares it with others; a shape alone in its body
    // needs no such link.
    if (body && body->GetGeoms().size() > 1)
        serializer.SetObject(kBodyKey, script::ToObject(int(body->GetBodyID())));
}

// Files without a fall-off come from before linear attraction existed.
void GeomEntity::Deserialize(const script::ReflectedSerializer& serializer)
{
    // The key is tested first, so the value is read only when it is there. A present value other
    // than "Quadratic" counts as linear.
    const bool quadratic = !serializer.Has(kAttractionFalloffKey) ||
                           serializer.Get<util::String>(kAttractionFalloffKey) == kQuadratic;
    m_geom->SetAttractType(quadratic ? physics::Geom::ATTRACT_QUADRATIC
                                     : physics::Geom::ATTRACT_LINEAR);
    // One key is enough to place the shape, and the missing one counts as zero: an angle alone
    // puts the shape at the origin. With neither key the shape stays where it is.
    if (serializer.Has(kPosKey) || serializer.Has(kAngleKey))
    {
        const math::Vec2 pos =
            serializer.Has(kPosKey) ? serializer.Get<math::Vec2>(kPosKey) : math::Vec2(0, 0);
        const math::real angle = serializer.Has(kAngleKey) ? serializer.Get<float>(kAngleKey) : 0;
        const math::real c = std::cos(angle), s = std::sin(angle);
        // The angle is brought into one turn to match the sine and cosine: 7 radians become about
        // 0.717.
        m_geom->SetTransform(physics::Transform(c, s, pos.x, pos.y), std::atan2(s, c));
        // Follows the move, because the body's mass properties depend on where its shapes lie.
        m_geom->UpdateBodyMass();
    }
    Entity::Deserialize(serializer);
}

void GeomEntity::Update(math::real timeStep)
{
    Entity::Update(timeStep);
    // Keeps the cached body up to date for code that reads m_body directly.
    RefreshBody();
}

bool GeomEntity::HitTest(const math::Vec2& point) const
{
    return m_geom->IsInside(point);
}

void GeomEntity::AddToSimulation()
{
    // A shape that already has a body, perhaps shared through a weld, keeps it; only a shape
    // without one gets a body of its own.
    if (!RefreshBody())
    {
        m_body = physics::BodyPtr(new physics::Body());
        m_body->SetGeom(m_geom);
    }
    m_body->m_static = false;
    physics::Simulation::GetInstance()->AddBody(m_body);
}

void GeomEntity::RemoveFromSimulation()
{
    // A counted copy, not the reference that RefreshBody returns: that one points at m_body, which
    // the last line overwrites, and the body must live until then.
    const physics::BodyPtr body = RefreshBody();
    if (!body)
        return;
    physics::GeomSet geoms = body->GetGeoms();
    // Shape and body must agree: the body that the shape names has to list the shape.
    if (geoms.find(m_geom) == geoms.end())
        ::AssertionFailed("geoms.count(m_geom)", true, true, __PRETTY_FUNCTION__, __FILE__,
                          __LINE__);
    geoms.erase(m_geom);
    // The other shapes stay in the body. From {A, B} removing A leaves {B} in the simulation; only
    // a body left empty is removed.
    body->SetGeoms(geoms);
    if (geoms.empty())
        physics::Simulation::GetInstance()->RemoveBody(body);
    // Drops the cached body, so that the entity does not go on holding one its shape has left.
    RefreshBody();
}

bool GeomEntity::IsAlive() const
{
    const physics::BodyPtr& body = RefreshBody();
    // A body alone is not enough: the simulation must still have it too, as a shape can keep its
    // body after that has been taken out.
    return body && physics::Simulation::GetInstance()->HasSolidBody(body) && Entity::IsAlive();
}

math::BoundingBox2 GeomEntity::CalcAABB() const
{
    return m_geom->GetBoundingBox();
}

void GeomEntity::CopyProperties(const Entity* other)
{
    Entity::CopyProperties(other);
    // The fall-off is a setting of the shape and not an attribute, so it has to be copied by hand.
    if (const GeomEntity* shape = dynamic_cast<const GeomEntity*>(other))
        m_geom->SetAttractType(shape->m_geom->GetAttractType());
}

unsigned GeomEntity::Similarity(const Entity* other) const
{
    unsigned score = Entity::Similarity(other);
    const GeomEntity* shape = dynamic_cast<const GeomEntity*>(other);
    if (!shape)
        return score + 100000;
    // Each differing setting adds one point: shapes that differ in friction and texture score 2
    // more. The texture matrix is not counted.
    score += Differ(m_friction, shape->m_friction) + Differ(m_restitution, shape->m_restitution) +
             Differ(m_collideSet, shape->m_collideSet) +
             Differ(m_collideWater, shape->m_collideWater) +
             Differ(m_heteroCollide, shape->m_heteroCollide) +
             Differ(m_attraction, shape->m_attraction) + Differ(m_killer, shape->m_killer) +
             Differ(m_immortal, shape->m_immortal) + Differ(m_drawBorder, shape->m_drawBorder) +
             Differ(m_texture, shape->m_texture);
    return score + (m_geom->GetAttractType() != shape->m_geom->GetAttractType());
}

// The shape keeps the colour as given; the entity rounds its own.
void GeomEntity::SetColor(math::Vec4& color)
{
    // Copied first because the base call takes the colour by reference and may round it. The shape
    // is written last, so that a rounded colour from OnColorChanged does not stay in it.
    const math::Vec4 given = color;
    Entity::SetColor(color);
    m_geom->SetColor(given);
}

void GeomEntity::SetZDepth(math::real depth)
{
    Entity::SetZDepth(depth);
    m_geom->SetZDepth(depth);
}

void GeomEntity::OnColorChanged()
{
    m_geom->SetColor(GetColor());
}

void GeomEntity::ReservedOperation() {}

util::SharedPtr<GeomEntity> GeomEntity::Clone() const
{
    // Null here: a plain geometry entity has no copy of its own to offer, so callers of this
    // version must expect null.
    return util::SharedPtr<GeomEntity>();
}

util::SharedPtr<GeomEntity> GeomEntity::CloneTransformed(math::real, math::real) const
{
    return util::SharedPtr<GeomEntity>();
}

void GeomEntity::DrawShape() {}

math::Mat3 GeomEntity::GetWorldTransform() const
{
    // Maps the shape's own coordinates to the world; GetLocalTransform gives the inverse, from the
    // world to the shape.
    return math::ToMat3(m_geom->GetWorldTransform());
}

math::Mat3 GeomEntity::GetLocalTransform() const
{
    return math::ToMat3(m_geom->GetWorldTransformInv());
}

void GeomEntity::FitTexture()
{
    // White leaves the picture's colours untinted, and the alpha keeps the shape as transparent as
    // it was. SetColor takes a non-const reference, so the value needs a variable.
    math::Vec4 white(1, 1, 1, GetColor().w);
    SetColor(white);
}

void GeomEntity::SetTextureMatrix(const math::Mat3& matrix)
{
    // Assigned only when it differs, so that setting the same matrix again does not count as a
    // change.
    if (m_textureMatrix.Differs(matrix))
        m_textureMatrix = matrix;
}

void GeomEntity::OnHitByLaser(const util::SharedPtr<LaserPenEntity>&, const math::Vec2&,
                              const math::Vec2&)
{
}

bool GeomEntity::ShouldDrawBorder() const
{
    return m_selected || m_highlighted || m_drawBorder.Get();
}

math::real GeomEntity::GetBorderWidth()
{
    return GetShell().GetBorderWidth();
}

// The names come from scene files: only in-memory files and the search directories, the
// user texture directory among them, are looked in.
GeomEntity::TextureProxy GeomEntity::LoadTexture(const util::String& name)
{
    return rendering::TextureManager::GetInstance()->Load(name, ShapeTextureType());
}

GeomEntity::TextureProxy GeomEntity::GetTexture()
{
    // A handle whose picture is not usable is not returned here but asked for again by name, so a
    // picture that turns up later is still found.
    if (m_textureHandle && rendering::UsableTexture(m_textureHandle))
        return m_textureHandle;
    // Without a name there is nothing to load; the handle goes back as it is and may be null.
    if (m_texture.Get().empty())
        return m_textureHandle;
    m_textureHandle = rendering::TextureManager::GetInstance()->Load(
        m_texture.Get(), ShapeTextureType(), rendering::ImageManager::CONFINED);
    return m_textureHandle;
}

void GeomEntity::OnTextureChanged()
{
    // The old handle must go first, or GetTexture would find it still usable and return the former
    // picture.
    m_textureHandle.Reset(nullptr);
    GetTexture();
}

void GeomEntity::UpdateCollideListener()
{
    // The default handler does nothing, so no listener is kept and contacts cost no script call.
    if (m_onCollide->IsDefault())
    {
        TakeCollideListenerOut();
        return;
    }
    if (!m_collideListener)
        m_collideListener.Reset(new MyCollideListener(this));
    // Inserting the same pointer again leaves one entry, so replacing one handler by another does
    // not double the calls.
    m_geom->m_collideListeners.insert(physics::CollideListenerPtr(m_collideListener.Get()));
}

void GeomEntity::TakeCollideListenerOut()
{
    if (!m_collideListener)
        return;
    // Comes before the reset, which gives up the pointer that the entry is found by.
    m_geom->m_collideListeners.erase(physics::CollideListenerPtr(m_collideListener.Get()));
    m_collideListener.Reset(nullptr);
}

void GeomEntity::OnCollide(physics::AbstractGeom* other, physics::Contact* contact)
{
    // The shape may be on either side of the contact, but it and the other one must be its two
    // sides.
    if (!((contact->m_geomA == other && contact->m_geomB == m_geom.Get()) ||
          (contact->m_geomB == other && contact->m_geomA == m_geom.Get())))
        ::AssertionFailed("(geoms[0]==other && geoms[1]==GetGeom()) || (geoms[1]==other && "
                          "geoms[0]==GetGeom())",
                          true, true, __PRETTY_FUNCTION__, __FILE__, __LINE__);
    // A counted pointer keeps the function alive even if the handler assigns a new onCollide while
    // it runs.
    const script::ObjectPtr handler = m_onCollide->GetValue();
    script::Function* function = script::ObjectCast<script::Function>(handler.Get());
    if (!function)
        return;
    // Named so that it lasts to the end of the method and covers the whole call of the handler.
    const ClosureSwap scope(*function, script::ReflectedPtr(this));
    const script::ObjectPtr argument = MakeCollideArgument(other, contact);
    logging::Log(logging::LOG_DETAIL, "contact->Point() = " + std::to_string(contact->m_point.x) +
                                          " " + std::to_string(contact->m_point.y));
    RunHandler(*function, argument);
    // The argument holds the entity, which holds the handler.
    function->ForgetCallScope();
}

// A handler that fails is reported once, not at every contact, which would grow the log
// without bound.
void GeomEntity::RunHandler(script::Function& function, const script::ObjectPtr& argument)
{
    // Compared by function, so a new handler gets its own first report even after an earlier one
    // failed.
    const bool reported = m_failedHandler.Get() == &function;
    // Asked first: the call's own arity error would be logged at every contact.
    if (function.GetArgCount() != 1)
    {
        if (!reported)
            logging::Log(logging::LOG_WARNING, "onCollide: Wrong number of arguments to function");
        m_failedHandler = &function;
        return;
    }
    script::Settings settings;
    // A handler that has failed is still called at each contact, only without being logged again.
    settings.silent = reported;
    try
    {
        const script::ObjectPtr result = function.Call(script::ObjectList{argument}, settings);
        // A script error can also come back as a bad result without an exception, so both ways
        // mark the handler as failed.
        if (result && result->IsKind(script::KIND_BAD))
            m_failedHandler = &function;
    }
    catch (const BadCoderException&)
    {
        // Listed before the general handler because catch clauses are tried in order; this
        // exception has to reach the caller and must not be turned into a report.
        throw;
    }
    catch (const std::exception& e)
    {
        if (reported)
            return;
        m_failedHandler = &function;
        util::ReportException(e, WHERE);
    }
}

script::ObjectPtr GeomEntity::MakeCollideArgument(physics::AbstractGeom* other,
                                                  physics::Contact* contact)
{
    const util::SharedPtr<script::ClassObject> e(new script::ClassObject());
    e->SetOwner(script::Parser::GetInstance()->GetRootScope().Get());
    e->AddVariable(
        script::VariablePtr(new script::Variable("this", script::ObjectPtr(this), true)));
    // Some shapes have no owning entity. The argument then has no "other" at all, which a handler
    // has to allow for.
    if (script::Reflected* owner = other->m_owner.Get())
        e->AddVariable(
            script::VariablePtr(new script::Variable("other", script::ObjectPtr(owner), true)));
    e->AddVariable(
        script::VariablePtr(new script::Variable("pos", PairToList(contact->m_point), true)));
    e->AddVariable(
        script::VariablePtr(new script::Variable("normal", PairToList(contact->m_normal), true)));
    return e;
}

physics::BodyPtr GeomEntity::GetBody() const
{
    // Null when the shape has no body and also when its body is of another kind.
    return util::SharedPtrDynamicCast<physics::Body>(m_geom->GetBody());
}

const physics::BodyPtr& GeomEntity::RefreshBody() const
{
    // The returned reference is to this cache and changes with the next call, so a caller that
    // alters bodies should keep a copy of the pointer.
    m_body = GetBody();
    return m_body;
}

void GeomEntity::Draw(const EntityDrawInfo&) {}

bool GeomEntity::IntersectsLines(const physics::PolygonMesh::SegmentList&) const
{
    // Shapes of this base never count as crossed by lines; a derived class has to provide the
    // test.
    return false;
}

void GeomEntity::Transform(const math::TMat2D<float>& t)
{
    if (!RefreshBody())
        return;
    const physics::Transform& g = m_geom->GetWorldTransform();
    // Applies t after the shape's present transform. For a quarter turn (cos 0, sin 1) without a
    // shift, a shape at (2, 0) goes to (0 * 2 - 1 * 0, 1 * 2 + 0 * 0) = (0, 2).
    const physics::Transform moved(t.cos * g.cos - t.sin * g.sin, t.sin * g.cos + t.cos * g.sin,
                                   t.cos * g.tx - t.sin * g.ty + t.tx,
                                   t.sin * g.tx + t.cos * g.ty + t.ty);
    m_geom->SetTransform(moved, std::atan2(moved.sin, moved.cos));
    // Comes after the shape has moved, so that the body works from its new place; m_body is
    // current thanks to the refresh at the top.
    m_body->UpdateGeoms();
}

} // namespace app
