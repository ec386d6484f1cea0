#include <GL/gl.h>

#include "app/entities/EntityBatch.h"

#include "app/entities/CircleDrawing.h"
#include "app/entities/Entity.h"
#include "math/Matrix4.h"
#include "rendering/GL.h"
#include "rendering/Shader.h"
#include "rendering/ShaderManager.h"
#include "rendering/TextureManager.h"
#include "util/Mentor.h"

#include <algorithm>

namespace app
{

namespace
{

// The texture coordinate sets of a vertex: its kind's three, then the matrix's columns.
const int kCoordSets = 7;

// The matrix as OpenGL takes it, column after column.
void ToColumnMajor(const math::Mat3& a, float out[16])
{
    const math::Mat4 m = math::ToMat4(a);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[c * 4 + r] = m(r, c);
}

// a b, column-major, each entry summed in the order the driver multiplies its matrix stacks:
// the products then match those of an entity drawn alone to the last bit.
void MultiplyAsDriver(const float a[16], const float b[16], float out[16])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[j * 4 + i] = a[i] * b[j * 4] + a[4 + i] * b[j * 4 + 1] + a[8 + i] * b[j * 4 + 2] +
                             a[12 + i] * b[j * 4 + 3];
}

void SetSet(float set[4], const math::Vec4& value)
{
    set[0] = value.x;
    set[1] = value.y;
    set[2] = value.z;
    set[3] = value.w;
}

} // namespace

bool EntityBatch::s_enabled = true;

const char* const EntityBatch::s_shaderNames[KIND_COUNT] = {"", "boxBatch", "circleBatch"};

EntityBatch::EntityBatch() = default;

EntityBatch::~EntityBatch() = default;

void EntityBatch::Begin()
{
    m_vertices.clear();
    m_kind = NONE;
    std::fill(m_fetched, m_fetched + KIND_COUNT, false);
}

bool EntityBatch::Add(Entity& entity, const EntityDrawInfo& info)
{
    if (s_enabled && entity.DrawInto(*this, info))
        return true;
    Flush();
    return false;
}

bool EntityBatch::HasShader(Kind kind)
{
    if (!m_fetched[kind])
    {
        m_shaders[kind] = rendering::ShaderManager::GetInstance()->GetShader(s_shaderNames[kind]);
        const util::SharedPtr<rendering::Shader> shader = rendering::UsableShader(m_shaders[kind]);
        m_usable[kind] = shader && shader->GetProgram() != 0;
        m_fetched[kind] = true;
    }
    return m_usable[kind];
}

// Only the depth translation between entities changes the model-view matrix within a
// batch, which moves nothing on the screen while the depth test is off.
void EntityBatch::Open(Kind kind)
{
    if (m_kind == kind && !m_vertices.empty())
        return;
    Flush();
    m_kind = kind;
    rendering::GL().GetFloatv(GL_PROJECTION_MATRIX, m_projection);
    rendering::GL().GetFloatv(GL_MODELVIEW_MATRIX, m_modelview);
}

// The quad from (-a, -b) to (a, b) in the order of an entity's own quad.
void EntityBatch::AddQuad(const math::Mat3& world, float a, float b, Vertex vertex)
{
    float toWorld[16];
    float toView[16];
    ToColumnMajor(world, toWorld);
    MultiplyAsDriver(m_modelview, toWorld, toView);
    MultiplyAsDriver(m_projection, toView, vertex.toClip);
    const float corners[4][2] = {{-a, -b}, {-a, b}, {a, b}, {a, -b}};
    for (const float* corner : corners)
    {
        vertex.corner[0] = corner[0];
        vertex.corner[1] = corner[1];
        m_vertices.push_back(vertex);
    }
}

bool EntityBatch::AddBox(const math::Mat3& world, const math::Vec2& half, const math::Vec4& inside,
                         const math::Vec4& border, float borderWidth, float pixelSize)
{
    if (!HasShader(BOXES))
        return false;
    Open(BOXES);
    Vertex vertex{};
    SetSet(vertex.sets[0], inside);
    SetSet(vertex.sets[1], border);
    SetSet(vertex.sets[2], math::Vec4(half.x, half.y, borderWidth, pixelSize));
    AddQuad(world, half.x + pixelSize, half.y + pixelSize, vertex);
    return true;
}

bool EntityBatch::TakesCircles()
{
    return HasShader(CIRCLES) && rendering::UsableTexture(s_circleTexture) &&
           rendering::UsableTexture(s_cakeTexture);
}

void EntityBatch::AddCircleQuad(const math::Mat3& world, float halfSide, const math::Vec4& color,
                                bool cake)
{
    Open(CIRCLES);
    Vertex vertex{};
    SetSet(vertex.sets[0], color);
    vertex.sets[1][0] = cake ? 1 : 0;
    AddQuad(world, halfSide, halfSide, vertex);
    // The texture's corners as the square's own: (0, 0) at (-h, -h), then round.
    const float texture[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int k = 0; k < 4; ++k)
        std::copy(texture[k], texture[k] + 2, m_vertices[m_vertices.size() - 4 + k].sets[2]);
}

// Unit 0 the disc, unit 1 the cake; unbinding leaves unit 0 active with no texture.
void EntityBatch::BindCircleTextures(bool bind)
{
    rendering::GLFunctions& gl = rendering::GL();
    const util::SharedPtr<util::Mentor<rendering::Texture>>* handles[2] = {&s_circleTexture,
                                                                           &s_cakeTexture};
    for (int unit = 1; unit >= 0; --unit)
    {
        gl.ActiveTextureARB(GL_TEXTURE0_ARB + unit);
        const rendering::TexturePtr texture = rendering::UsableTexture(*handles[unit]);
        gl.BindTexture(GL_TEXTURE_2D, bind && texture ? texture->GetID() : 0);
    }
}

void EntityBatch::Flush()
{
    if (m_vertices.empty())
        return;
    const util::SharedPtr<rendering::Shader> shader = rendering::UsableShader(m_shaders[m_kind]);
    rendering::GLFunctions& gl = rendering::GL();
    const Vertex& first = m_vertices.front();
    const int stride = int(sizeof(Vertex));
    const float* sets[kCoordSets] = {first.sets[0],    first.sets[1],    first.sets[2],
                                     first.toClip,     first.toClip + 4, first.toClip + 8,
                                     first.toClip + 12};
    shader->Bind();
    if (m_kind == CIRCLES)
    {
        shader->SetUniform(shader->GetUniformLocation("CircleSampler"), 0);
        shader->SetUniform(shader->GetUniformLocation("CakeSampler"), 1);
        BindCircleTextures(true);
    }
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.VertexPointer(2, GL_FLOAT, stride, first.corner);
    for (int set = 0; set < kCoordSets; ++set)
    {
        gl.ClientActiveTextureARB(GL_TEXTURE0_ARB + set);
        gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.TexCoordPointer(4, GL_FLOAT, stride, sets[set]);
    }
    gl.DrawArrays(GL_QUADS, 0, int(m_vertices.size()));
    for (int set = kCoordSets - 1; set >= 0; --set)
    {
        gl.ClientActiveTextureARB(GL_TEXTURE0_ARB + set);
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    gl.DisableClientState(GL_VERTEX_ARRAY);
    if (m_kind == CIRCLES)
        BindCircleTextures(false);
    shader->Unbind();
    m_vertices.clear();
}

} // namespace app
