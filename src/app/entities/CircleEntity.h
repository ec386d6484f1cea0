#pragma once

#include "app/entities/FiniteGeomEntity.h"
#include "physics/body/Circle.h"

namespace rendering
{
class Shader;
}

namespace app
{

struct EntityDrawInfo;

// A disc, drawn with a cake slice that shows how it turns.
class CircleEntity : public FiniteGeomEntity
{
public:
    explicit CircleEntity(const util::SharedPtr<physics::Circle>& circle);
    ~CircleEntity() override;

    // The finite geometry's keys, then "radius".
    void Serialize(script::ReflectedSerializer& serializer) const override;
    void Deserialize(const script::ReflectedSerializer& serializer) override;
    // By the shader, the two circle textures or triangle fans, whichever fits this frame.
    void Draw(const EntityDrawInfo& info) override;
    bool IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const override;
    // The whole disc inside the shape.
    bool IsInsideShape(const physics::Geom& shape) const override;
    // The disc's square overlaps the box; touching counts.
    bool IntersectsBox(const math::BoundingBox2& box) const override;
    // 128 points around the outline from the world +x axis; the circle's angle plays no part.
    void AddPoints(math::Vec2List& points) const override;
    // 10000 for no circle.
    unsigned Similarity(const Entity* other) const override;

    GeomEntityPtr Clone() const override;
    // Unequal factors give a polygon of 128 vertices around the origin.
    GeomEntityPtr CloneTransformed(math::real sx, math::real sy) const override;
    void DrawShape() override;
    // The texture's shorter side across the diameter, centred and undistorted.
    void FitTexture() override;

    const util::SharedPtr<physics::Circle>& GetCircle() const { return m_circle; }
    // "drawCake": the slice that shows the turning.
    bool GetDrawCake() const { return m_drawCake.Get(); }
    void SetDrawCake(bool draw) { m_drawCake = draw; }

    // Makes both circle textures unless they are there; the resource prefetch calls it.
    static void CreateTextures();

private:
    math::Vec2 GetCenter() const;
    void MultWorldTransform() const;
    void DrawWithShader(const EntityDrawInfo& info, rendering::Shader& shader,
                        const util::SharedPtr<rendering::Texture>& texture, bool cake,
                        bool transparent);
    void DrawWithTextures(const EntityDrawInfo& info, bool cake);
    void DrawWithVertices(const EntityDrawInfo& info,
                          const util::SharedPtr<rendering::Texture>& texture, bool cake);

    script::AttribHandle<bool> m_drawCake;
    util::SharedPtr<physics::Circle> m_circle;
};

} // namespace app
