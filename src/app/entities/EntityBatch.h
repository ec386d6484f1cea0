#pragma once

#include "math/Matrix3.h"
#include "math/Vector2.h"
#include "math/Vector4.h"
#include "rendering/ShaderVariable.h"

#include <vector>

namespace app
{

class Entity;
struct EntityDrawInfo;

// Consecutive entities of one kind that one draw call shows exactly as their own draws
// would: untextured boxes through the box shader's colours, opaque circles through the two
// circle textures. The batch keeps their order, so overlaps blend as before; an entity that
// cannot join first has the batch drawn, then draws alone.
class EntityBatch
{
public:
    // Off, every entity draws alone; tests compare the two.
    static bool s_enabled;

    EntityBatch();
    ~EntityBatch();
    EntityBatch(const EntityBatch&) = delete;
    EntityBatch& operator=(const EntityBatch&) = delete;

    // A new pass: nothing held, the shaders asked for again.
    void Begin();
    // The entity's drawing joins the batch; false when it must draw alone, after the batch has
    // been drawn.
    bool Add(Entity& entity, const EntityDrawInfo& info);
    // Draws what the batch holds, in the order it came, under the current matrices.
    void Flush();

    // A box's shader quad: half size (hx, hy), the quad one pixel size larger on every side,
    // under the box's world transform; false without the batch's shader.
    bool AddBox(const math::Mat3& world, const math::Vec2& half, const math::Vec4& inside,
                const math::Vec4& border, float borderWidth, float pixelSize);
    // Whether circle quads can join: the batch's shader and both circle textures are there.
    bool TakesCircles();
    // One square of a circle texture, the plain disc or the cake, tinted by the colour.
    void AddCircleQuad(const math::Mat3& world, float halfSide, const math::Vec4& color, bool cake);

private:
    enum Kind
    {
        NONE,
        BOXES,
        CIRCLES,
        KIND_COUNT
    };

    // Every kind's vertex: the corner in the entity's frame, three sets of the kind's values
    // and the matrix from that frame to clip space, column-major.
    struct Vertex
    {
        float corner[2];
        float sets[3][4];
        float toClip[16];
    };

    bool HasShader(Kind kind);
    // Opens a batch of the kind, drawing one of another kind first.
    void Open(Kind kind);
    void AddQuad(const math::Mat3& world, float a, float b, Vertex vertex);
    void BindCircleTextures(bool bind);

    static const char* const s_shaderNames[KIND_COUNT];

    Kind m_kind = NONE;
    std::vector<Vertex> m_vertices;
    rendering::ShaderHandle m_shaders[KIND_COUNT];
    bool m_fetched[KIND_COUNT] = {};
    bool m_usable[KIND_COUNT] = {};
    // Read when a batch opens.
    float m_projection[16];
    float m_modelview[16];
};

} // namespace app
