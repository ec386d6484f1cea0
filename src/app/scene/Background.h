#pragma once

#include "gui/Component.h"
#include "math/Vector4.h"
#include "rendering/TextureManager.h"
#include "script/TypedAttributes.h"

#include <cstddef>
#include <vector>

namespace app
{

// "Background" under "App": the sky behind the scene and a field of clouds that drift while
// the simulation runs and follow the view at a reduced scale, so that they seem far away.
// Entities read its colour for their tints and for the colour that stands out against it.
// The application's first child, it fills the application beneath its siblings; the scene
// drawer draws it, not the GUI tree.
class Background : public gui::Component
{
public:
    // A square of the cloud field, in cloud coordinates: the world seen through the layer.
    struct Cloud
    {
        float size;
        math::Vec2 position;
        // Per simulated second; bigger clouds, drawn later, are nearer and faster.
        math::Vec2 velocity;
        int textureIndex;
    };

    Background();
    ~Background() override;

    using gui::Component::Draw;

    // Makes the clouds on first need and moves them by the simulated time since the last
    // update; dt is not used.
    void Update(math::real dt) override;
    // The sky over the application's area, from (0, 0) to its size in GUI units, then the
    // clouds near the view.
    void Draw(const math::Vec2& size);
    // The cloud pictures of the data folder "textures/background/" (or "blank" without any)
    // and a new field of clouds over them, smallest first.
    void GenerateClouds();

    math::Vec4 GetSkyColor() const { return m_skyColor.Get(); }
    // "cloudOpacity": the alpha the clouds are drawn with.
    math::real GetCloudOpacity() const { return m_cloudOpacity.Get(); }
    bool GetDrawClouds() const { return m_drawClouds.Get(); }
    const std::vector<Cloud>& GetClouds() const { return m_clouds; }
    const std::vector<rendering::TextureProxy>& GetTextures() const { return m_textures; }
    math::Vec2 GetFieldSize() const { return m_fieldSize; }

    // For tests and benchmarks: how many clouds the next field has (2500 otherwise), and the
    // clouds themselves.
    void SetCloudCount(size_t count) { m_cloudCount = count; }
    std::vector<Cloud>& EditClouds() { return m_clouds; }

private:
    void LoadCloudTextures();
    void DrawSky(const math::Vec2& size) const;
    void DrawClouds(const math::Vec2& size);
    // Keeps the field centred on the view: one field length per axis at most.
    void Wrap(const math::Vec2& centre);

    script::AttribHandle<math::Vec4> m_skyColor;
    script::AttribHandle<float> m_cloudOpacity;
    script::AttribHandle<bool> m_drawClouds;
    std::vector<Cloud> m_clouds;
    std::vector<rendering::TextureProxy> m_textures;
    math::Vec2 m_fieldSize;
    double m_lastSimulationTime;
    size_t m_cloudCount;
};

using BackgroundPtr = util::SharedPtr<Background>;

} // namespace app
