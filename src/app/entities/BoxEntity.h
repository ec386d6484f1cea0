#pragma once

#include "app/entities/FiniteGeomEntity.h"
#include "physics/body/Box.h"

#include <utility>
#include <vector>

namespace rendering
{
class Shader;
}

namespace app
{

struct EntityDrawInfo;

// A rectangle, with an optional text written on it and a metric ruler along its top edge.
class BoxEntity : public FiniteGeomEntity
{
public:
    using Edge = std::pair<math::Vec2, math::Vec2>;

    explicit BoxEntity(const util::SharedPtr<physics::Box>& box);
    ~BoxEntity() override;

    // The finite geometry's keys, then "size": [width, height].
    void Serialize(script::ReflectedSerializer& serializer) const override;
    // Without "size" the box keeps its size.
    void Deserialize(const script::ReflectedSerializer& serializer) override;
    void Draw(const EntityDrawInfo& info) override;
    // A stroke that enters and leaves the box once: exactly two edge crossings.
    bool IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const override;
    // Every corner inside the shape and, for a polygon, no edge crossing one of its edges.
    bool IsInsideShape(const physics::Geom& shape) const override;
    // The four corners P0..P3.
    void AddPoints(math::Vec2List& points) const override;
    // 100000 for no box, else one for each of the box's own settings that differs.
    unsigned Similarity(const Entity* other) const override;

    GeomEntityPtr Clone() const override;
    // A scale that shears the box gives a polygon of 16 outline points and drops the text.
    GeomEntityPtr CloneTransformed(math::real sx, math::real sy) const override;
    void DrawShape() override;
    // The texture once over the box, its centre at the box's centre.
    void FitTexture() override;

    // P0->P1, P1->P2, P2->P3, P3->P0 in world coordinates.
    std::vector<Edge> GetEdges() const;
    const util::SharedPtr<physics::Box>& GetBox() const { return m_box; }

    // In the box's local frame.
    void DrawText(const EntityDrawInfo& info, math::real hx, math::real hy);
    void DrawRuler(const EntityDrawInfo& info, math::real hx, math::real hy);

private:
    math::Vec2 GetHalfExtents() const { return m_box->GetLocalBox().halfExtents; }
    void SetHalfExtents(const math::Vec2& halfExtents);
    void MultWorldTransform() const;
    void DrawWithShader(const EntityDrawInfo& info, rendering::Shader& shader,
                        const util::SharedPtr<rendering::Texture>& texture, bool transparent);
    void DrawFixedFunction(const EntityDrawInfo& info,
                           const util::SharedPtr<rendering::Texture>& texture);

    util::SharedPtr<physics::Box> m_box;
    script::AttribHandle<bool> m_ruler;
    script::AttribHandle<util::String> m_text;
    script::AttribHandle<math::Vec4> m_textColor;
    script::AttribHandle<float> m_textScale;
};

// One quad from (-a, -b) to (a, b), each corner's texture coordinates its position.
void DrawCenteredQuad(math::real a, math::real b);

// Whether the segments A->B and C->D cross; an end exactly on the other's line counts as the
// non-positive side, so touching ends are on one side.
bool SegmentsCross(const math::Vec2& a, const math::Vec2& b, const math::Vec2& c,
                   const math::Vec2& d);

// Whether the segments cross the closed outline of four corners exactly twice in all: one
// stroke through it, in and out.
bool StrokeCrossesOutlineTwice(const math::Vec2 corners[4],
                               const physics::PolygonMesh::SegmentList& segments);
// All four corners inside the shape and, for a polygon, no edge across its edges.
bool IsOutlineInsideShape(const math::Vec2 corners[4], const physics::Geom& shape);

// The ruler's ticks i = first..last (none when last < first) at x = i step - hx, from i = 1
// while x < hx - endMargin, whose lines between bottom and top can show in the clip box (in
// the box's frame): far fewer than all of a long ruler seen close up.
struct RulerTicks
{
    int first;
    int last;
};
RulerTicks VisibleRulerTicks(math::real step, math::real hx, math::real endMargin, math::real top,
                             math::real bottom, const math::BoundingBox2& clip);

} // namespace app
