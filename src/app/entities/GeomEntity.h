#pragma once

#include "app/entities/Entity.h"
#include "math/Matrix3.h"
#include "physics/body/Body.h"
#include "physics/body/CollideListener.h"
#include "script/Attributes.h"

namespace rendering
{
class Texture;
}

namespace script
{
class Function;
}

namespace util
{
template <class T> class Mentor;
}

namespace app
{

class LaserPenEntity;

// An entity that owns one solid shape: boxes, circles, polygons and planes. It publishes the
// shape's material and collision settings as attributes and writes every change through.
class GeomEntity : public Entity
{
public:
    using TextureProxy = util::SharedPtr<util::Mentor<rendering::Texture>>;

    // Tells its entity of the shape's contacts while the entity lives.
    class MyCollideListener : public physics::CollideListener
    {
    public:
        explicit MyCollideListener(GeomEntity* entity);
        ~MyCollideListener() override;

        void OnCollide(physics::AbstractGeom* self, physics::AbstractGeom* other,
                       physics::Contact* contact) override;

    private:
        util::WeakPtr<GeomEntity> m_entity;
    };

    // The shape must not be null.
    explicit GeomEntity(const physics::GeomPtr& geom);
    ~GeomEntity() override;

    const physics::GeomPtr& GetGeom() const { return m_geom; }
    // Null when the shape has no body or its owner is no rigid body.
    physics::BodyPtr GetBody() const;

    // The base's keys, then "geomID", "pos", "angle", "attractionFalloff" (only with an
    // attraction) and "body" (only for a body of several shapes).
    void Serialize(script::ReflectedSerializer& serializer) const override;
    // The attraction fall-off, the pose when either key is there, then the base's keys.
    void Deserialize(const script::ReflectedSerializer& serializer) override;
    void Update(math::real timeStep) override;
    // Until each kind draws and strikes itself: nothing drawn, never struck.
    void Draw(const EntityDrawInfo& info) override;
    bool IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const override;
    // Moves the shape within its body; a shape without a body stays.
    void Transform(const math::TMat2D<float>& transform) override;
    bool HitTest(const math::Vec2& point) const override;
    // The shape goes in with its body, or in a body of its own when it has none.
    void AddToSimulation() override;
    // Takes the shape out of its body; a body left without shapes leaves the simulation.
    void RemoveFromSimulation() override;
    // While the shape's body is one of the simulation's.
    bool IsAlive() const override;
    math::BoundingBox2 CalcAABB() const override;
    // Also the shape's attraction fall-off from another geometry entity.
    void CopyProperties(const Entity* other) override;
    // 100000 for no geometry entity, else one for each setting that differs.
    unsigned Similarity(const Entity* other) const override;
    void SetColor(math::Vec4& color) override;
    // The shape is drawn at the entity's depth.
    void SetZDepth(math::real depth) override;
    void OnColorChanged() override;

    // A new entity on a copy of the shape with this one's properties, not in the scene; until
    // each kind clones itself, null.
    virtual util::SharedPtr<GeomEntity> Clone() const;
    // Scaled by sx along the world x axis and sy along y about the position (a negative factor
    // mirrors); null until each kind clones itself.
    virtual util::SharedPtr<GeomEntity> CloneTransformed(math::real sx, math::real sy) const;
    // The bare shape in opaque black, for the water's black-body pass; nothing until each
    // kind draws itself.
    virtual void DrawShape();
    // Nothing calls it.
    virtual void ReservedOperation();
    // Shape to world, and world to shape.
    virtual math::Mat3 GetWorldTransform() const;
    virtual math::Mat3 GetLocalTransform() const;
    // White, so that a texture shows its own colours; the alpha stays.
    virtual void FitTexture();
    // Nothing happens to a shape a laser strikes.
    virtual void OnHitByLaser(const util::SharedPtr<LaserPenEntity>& laser, const math::Vec2& pos,
                              const math::Vec2& normal);

    // Selected or under the mouse, else "drawBorder".
    bool ShouldDrawBorder() const;
    static math::real GetBorderWidth();
    // Null without "texture"; a name that cannot be loaded shows the default texture.
    TextureProxy GetTexture();
    // "texture": the image's name as the scene gave it, empty for none.
    util::String GetTextureName() const { return m_texture.Get(); }
    void SetTextureName(const util::String& name) { m_texture->Set(name); }
    // The texture manager's handle of the image in the type shapes show textures in.
    static TextureProxy LoadTexture(const util::String& name);
    // "textureMatrix": from shape coordinates to texture coordinates.
    math::Mat3 GetTextureMatrix() const { return m_textureMatrix.Get(); }
    // Through the attribute's setter, and only when an entry differs.
    void SetTextureMatrix(const math::Mat3& matrix);
    // Runs the "onCollide" handler with the argument object e.
    void OnCollide(physics::AbstractGeom* other, physics::Contact* contact);
    bool HasCollideListener() const { return bool(m_collideListener); }

protected:
    const physics::BodyPtr& RefreshBody() const;

private:
    void AddGeomCallbacks();
    void UpdateCollideListener();
    void OnTextureChanged();
    void TakeCollideListenerOut();
    void RunHandler(script::Function& function, const script::ObjectPtr& argument);
    script::ObjectPtr MakeCollideArgument(physics::AbstractGeom* other, physics::Contact* contact);

    physics::GeomPtr m_geom;
    mutable physics::BodyPtr m_body;
    script::AttribHandle<float> m_friction;
    script::AttribHandle<float> m_restitution;
    script::AttribHandle<int> m_collideSet;
    script::AttribHandle<bool> m_collideWater;
    script::AttribHandle<bool> m_heteroCollide;
    script::AttribHandle<float> m_attraction;
    script::AttribHandle<bool> m_killer;
    script::AttribHandle<bool> m_immortal;
    script::FunctionAttribPtr m_onCollide;
    script::AttribHandle<bool> m_drawBorder;
    script::AttribHandle<util::String> m_texture;
    script::AttribHandle<math::Mat3> m_textureMatrix;
    TextureProxy m_textureHandle;
    util::SharedPtr<MyCollideListener> m_collideListener;
    // The handler whose failure was reported; it runs silently from then on.
    util::WeakPtr<script::Object> m_failedHandler;
};

using GeomEntityPtr = util::SharedPtr<GeomEntity>;

} // namespace app
