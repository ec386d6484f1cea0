#pragma once

#include "app/entities/Entity.h"
#include "app/scene/EditPreviews.h"
#include "math/BoundingBox2.h"
#include "math/Matrix3.h"
#include "math/Vec2List.h"
#include "physics/Forward.h"
#include "rendering/ShaderVariable.h"
#include "rendering/TextureManager.h"

#include <functional>
#include <optional>
#include <vector>

namespace util
{
class MarchingSquares;
}

namespace app
{

class ExtraDraw;
class ForceRenderingAttribs;
struct ArrowStyle;
struct EntityDrawInfo;

// Draws one frame of the world under the windows, or the thumbnail of a saved scene: the
// fade trail, the background, the water, the visible entities in depth order with their
// highlights and the tools' previews, the debug layers, the tool's overlay and the scale.
// The tools write the three preview members directly; the drawer only reads them.
class SceneDrawer
{
public:
    // A clone being dragged, its copies shown shifted by the offset; a group shown under a
    // transform not applied yet.
    using ClonePreview = app::ClonePreview;
    using TransformPreview = app::TransformPreview;

    // Makes nothing but the water's contouring grid, at the iso level given and the water's
    // particle radius now; textures and the shader load on use.
    explicit SceneDrawer(math::real isoLevel);
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    // Once per frame after the scene and the camera: the contacts of the last step are kept
    // for their debug layer and the water surface is found anew when next asked for.
    void Update();
    // A thumbnail neither draws the scale nor keeps the frame for the fade trail.
    void Draw(bool thumbnail);
    // The contour of the water's field, in pairs of points, found at most once between two
    // Updates; the clone preview's water is not part of it.
    const math::Vec2List& GetWaterSurface();
    // What the scene's clear does to the previews of the tools.
    void DisengagePreviews();
    // Paints above the world and its debug layers, under white and the GL state of the
    // frame, which it may change: the tools set the active tool's drawing there.
    using OverlayPainter = std::function<void()>;
    void SetOverlayPainter(OverlayPainter painter) { m_overlayPainter = std::move(painter); }
    // The normal and friction force of every body pair that pushed in the last step, as the
    // settings say, with nearby contacts of a pair combined; in world coordinates.
    void DrawContactArrows(const std::vector<physics::ContactPtr>& contacts,
                           const ForceRenderingAttribs& forces, const ArrowStyle& style);

    EntityList m_visibleEntities;
    std::vector<physics::ContactPtr> m_contacts;
    math::BoundingBox2 m_visibleBox;
    bool m_useWaterShader;
    rendering::TextureProxy m_fadeTexture;
    rendering::TextureProxy m_metaTexture;
    // The water's sprites.
    rendering::TextureProxy m_falloffTexture;
    rendering::TextureProxy m_falloffBlackTexture;
    rendering::TextureProxy m_falloffSelectedTexture;
    rendering::TextureProxy m_blobTexture;
    rendering::TextureProxy m_ringTexture;
    rendering::ShaderHandle m_waterShader;
    std::optional<ClonePreview> m_clonePreview;
    std::optional<TransformPreview> m_transformPreview;
    util::SharedPtr<ExtraDraw> m_extraDraw;
    util::SharedPtr<util::MarchingSquares> m_marchingSquares;
    math::Vec2List m_waterSurface;

private:
    OverlayPainter m_overlayPainter;

    // The entities to draw: those the layer filter shows inside the view, and the transform
    // preview's wherever they are.
    void Cull();
    void DrawFrame(bool thumbnail);
    void DrawFade();
    void CaptureFade();
    void DrawMetaTex(const std::vector<physics::ParticlePtr>& particles);
    void DrawWater(const std::vector<physics::ParticlePtr>& particles);
    // The parts of the field's and the water's drawing, in the order a frame runs them.
    void DrawFieldSprites(const std::vector<physics::ParticlePtr>& particles);
    void DrawBlackBodies();
    void DrawWaterDiscs(const std::vector<physics::ParticlePtr>& particles);
    void DrawSoftwareWater(const std::vector<physics::ParticlePtr>& particles);
    void DrawSoftwareEdge();
    void DrawAlphaTestedField();
    void DrawShadedField();
    void DrawFieldQuad();
    void DrawSelectedRings();
    // The particle's position, through the transform preview when its group holds it.
    math::Vec2 WaterPosition(const physics::ParticlePtr& particle) const;
    // Sprites of side 4 r on the positions that the visible box shows.
    void DrawWaterQuads(const math::Vec2List& positions);
    void DrawOverlays();
    void DrawSelectionOBB();
    void DrawBodyDebug();
    void DrawParticleDebug();
    void DrawContactDebug();
    void DrawConstraintDebug();
    void DrawToolOverlay();
    void DrawScaleIndicator();

    void DrawEntities();
    void UpdateHighlights();
    size_t CountDrawnEntities() const;
    void DrawVisibleEntities(const EntityDrawInfo& plain, math::real step);
    void DrawClones(const EntityDrawInfo& plain, math::real step);
    void DrawExtraEntities(const EntityDrawInfo& plain, math::real step);
    // False, noting it once in the log, for a transform that cannot be drawn through.
    bool CanDrawThrough(const math::Mat3& transform, bool& reported);

    bool m_reportedSingularPreview = false;
    bool m_reportedSingularExtra = false;
    bool m_reportedNoImaging = false;
};

} // namespace app
