/*
 * Turns a mesh's signed distance map into an alpha texture and keeps the range needed to decode
 * it. GetDistanceTexture hands out a handle whose callback runs CreateDistanceTexture, which
 * records the range it encoded with; GetDistanceRange returns that range while the handle shows
 * its own texture, and otherwise the one the current setting gives.
 */
#include "physics/mesh/PolygonMesh.h"

#include "logging/Log.h"
#include "rendering/Texture.h"
#include "util/Mentor.h"
#include "util/Profiler.h"

#include <GL/gl.h>

#include <algorithm>

namespace physics
{

namespace
{

using TextureMentor = util::Mentor<rendering::Texture>;

// No mipmaps, repeating, linear filters; 16 bits and no clamping in high quality.
rendering::Texture::ImageType DistanceTextureType(bool highQuality)
{
    return {highQuality ? GLenum(GL_ALPHA16) : GLenum(GL_ALPHA), false, {0, 0, 1, 1, 1}};
}

// A handle showing its own texture, not nothing and not the default's placeholder.
bool HoldsOwnTexture(const TextureMentor& handle)
{
    if (!handle.m_resource)
        return false;
    const util::SharedPtr<TextureMentor>& fallback = TextureMentor::s_default;
    return !fallback || handle.m_resource != fallback->m_resource;
}

} // namespace

util::SharedPtr<util::Mentor<rendering::Texture>> PolygonMesh::GetDistanceTexture()
{
    if (m_distanceTexture)
    {
        m_distanceTexture->Load();
        // A handle left without its own texture after Load is replaced below by a new one, so a
        // failed creation is tried again on a later call.
        if (HoldsOwnTexture(*m_distanceTexture))
            return m_distanceTexture;
    }
    // The mesh owns the handle and the handle owns the callback; a strong pointer here would close
    // a cycle and keep the mesh alive.
    const util::WeakPtr<const PolygonMesh> self(this);
    m_distanceTexture = new TextureMentor([self] { return CreateDistanceTexture(self); });
    return m_distanceTexture;
}

// The texture's own range, so that the shader decodes a texture built before a change of
// "HQPolygons" as it was built.
math::real PolygonMesh::GetDistanceRange() const
{
    if (m_distanceTexture && HoldsOwnTexture(*m_distanceTexture))
        return m_distanceTextureRange;
    return RangeOfSetting();
}

math::real PolygonMesh::RangeOfSetting() const
{
    // Scales with the longer full side of the grid box: half extents 1 and 0.5 give 0.8 in high
    // quality and 0.08 otherwise.
    const math::real factor = rendering::g_textureSettings.hqPolygons ? 0.4f : 0.04f;
    const math::Vec2& half = m_gridBox.halfExtents;
    return factor * (2 * half.y > 2 * half.x ? 2 * half.y : 2 * half.x);
}

rendering::Texture* CreateDistanceTexture(util::WeakPtr<const PolygonMesh> weakMesh)
{
    const util::ProfileScope profile("CreateDistanceTexture");
    const util::LockPtr<const PolygonMesh> mesh(weakMesh);
    if (!mesh)
    {
        logging::Log(logging::LOG_WARNING, "CreateDistanceTexture called on dead PolyMesh");
        return nullptr;
    }
    // A mesh built with lazy maps may not have its distance map yet, so this comes before
    // GetDistMap.
    mesh->CalculateMaps();
    const util::Array2DPOD<float> distances = mesh->GetDistMap();
    const uint32_t width = uint32_t(distances.GetWidth()), height = uint32_t(distances.GetHeight());
    const rendering::ImageFloatPtr image(new rendering::ImageFloat(width, height));
    const bool highQuality = rendering::g_textureSettings.hqPolygons;
    const math::real range = mesh->RangeOfSetting();
    util::Array2DPOD<float>& pixels = image->GetPixels();
    for (uint32_t x = 0; x < width; ++x)
        for (uint32_t y = 0; y < height; ++y)
        {
            // The edge maps to 0.5 and the inside, where distances are negative, to less: at range
            // 0.08 a distance of 0.04 gives 0.75 and -0.08 gives 0.
            const float value = (distances(x, y) / range + 1) * 0.5f;
            pixels(x, y) = highQuality ? value : std::clamp(value, 0.0f, 1.0f);
        }
    rendering::Texture* texture = new rendering::Texture(image, DistanceTextureType(highQuality));
    mesh->m_distanceTextureRange = range;
    return texture;
}

} // namespace physics
