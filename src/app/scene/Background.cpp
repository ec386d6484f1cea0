/*
 * Draws a sky quad and over it a field of textured squares that drift with the simulation's time.
 * Update makes the field when there is none and moves it; Draw fills the sky, wraps the clouds
 * around the view's centre and draws those near the visible box. Both work on the same stored
 * positions, and the wrap relies on the field size set when the clouds were made. Drawing makes no
 * clouds, so before the first Update only the sky shows.
 */
#include <GL/gl.h>

#include "app/scene/Background.h"

#include "app/entities/MultMatrix.h"
#include "app/scene/Camera.h"
#include "app/scene/Scene.h"
#include "math/Matrix3.h"
#include "math/Matrix4.h"
#include "physics/Simulation.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "util/FileSystem.h"
#include "util/Profiler.h"
#include "util/Random.h"
#include "util/String.h"

#include <algorithm>
#include <cmath>

namespace app
{

namespace
{

const size_t kDefaultCloudCount = 2500;
// The cloud layer is the view shrunk by this factor about the screen's centre.
const math::real kLayerScale = 0.7f;
const char* const kImageEndings[] = {".png", ".tga", ".bmp", ".jpg"};

rendering::Texture::ImageType CloudImageType(bool clamped)
{
    const uint32_t clamp = clamped ? 1 : 0;
    return rendering::Texture::ImageType{GL_RGBA, true, {clamp, clamp, 1, 1, 1}};
}

bool IsImageName(const util::String& name)
{
    for (const char* ending : kImageEndings)
        if (util::EndsWithNoCase(name, ending))
            return true;
    return false;
}

// Texture corner (0, 0) lands on (x0, y0) and (1, 1) on (x1, y1). Colour and texture are whatever
// is current, so callers set them first.
void DrawQuad(math::real x0, math::real y0, math::real x1, math::real y1)
{
    rendering::GLFunctions& gl = rendering::GL();
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(0, 0);
    gl.Vertex2f(x0, y0);
    gl.TexCoord2f(0, 1);
    gl.Vertex2f(x0, y1);
    gl.TexCoord2f(1, 1);
    gl.Vertex2f(x1, y1);
    gl.TexCoord2f(1, 0);
    gl.Vertex2f(x1, y0);
    gl.End();
}

// Below centre - extent / 2 it comes in by one extent, above centre + extent / 2 it goes back.
float WrapCoordinate(float value, float centre, float extent)
{
    // With centre 100 and extent 40 the range is 80 to 120: 75 becomes 115. One call moves a value
    // by one extent at most, so 30 becomes 70 and needs another call to get inside.
    if (value < centre - extent / 2)
        value += extent;
    if (value > centre + extent / 2)
        value -= extent;
    return value;
}

} // namespace

Background::Background()
    : gui::Component(gui::LayoutPtr()),
      m_skyColor(script::CreateAttrib(this, "skyColor", math::Vec4(0.3f, 0.4f, 1, 1))),
      m_cloudOpacity(script::CreateAttrib(this, "cloudOpacity", 0.9f)),
      m_drawClouds(script::CreateAttrib(this, "drawClouds", true)), m_fieldSize(0, 0),
      m_lastSimulationTime(0), m_cloudCount(kDefaultCloudCount)
{
    SetReflectedName("Background");
    SetFillParent(true);
    // Below the component default: sorted first among its siblings.
    SetPriority(GetPriority() - 1);
}

Background::~Background() = default;

void Background::LoadCloudTextures()
{
    // GenerateClouds can be called again, and the pictures of the earlier call must not pile up.
    m_textures.clear();
    util::FileSystem& files = *util::FileSystem::GetInstance();
    const util::String dir = files.GetDataTextureDir() + "background/";
    rendering::TextureManager& textures = *rendering::TextureManager::GetInstance();
    for (const util::String& name : files.GetFiles(dir, "*"))
    {
        if (!IsImageName(name))
            continue;
        const rendering::TextureProxy handle = textures.Load(dir + name, CloudImageType(true));
        handle->Load();
        // A picture that failed to load shows the placeholder, which is no cloud.
        if (rendering::UsableTexture(handle))
            m_textures.push_back(handle);
    }
    // The list must not stay empty: GenerateClouds takes a remainder by its size, and each cloud
    // indexes into it.
    if (m_textures.empty())
        m_textures.push_back(textures.Load("blank", CloudImageType(false)));
}

void Background::GenerateClouds()
{
    LoadCloudTextures();
    const math::real minZoom = Camera::GetMinZoom();
    // Divided by the layer scale as well as the zoom, because the layer shrinks the view once
    // more. A minimum zoom of 0.5 would give 2048 / 0.5 / 0.7, about 5851 wide.
    m_fieldSize = math::Vec2(2048 / minZoom / kLayerScale, 1280 / minZoom / kLayerScale);
    util::Random random;
    m_clouds.resize(m_cloudCount);
    const int textureCount = int(m_textures.size());
    for (size_t i = 0; i < m_clouds.size(); ++i)
    {
        Cloud& cloud = m_clouds[i];
        cloud.size = 5 + 10 * random.GetUniform(0, 1);
        cloud.position.x = random.GetUniform(0, m_fieldSize.x);
        cloud.position.y = random.GetUniform(0, m_fieldSize.y);
        // Speed is 0.1 to 0.2 times the size, along x only: a cloud of size 10 drifts 1 to 2 units
        // per second.
        cloud.velocity = math::Vec2((0.1f + 0.1f * random.GetUniform(0, 1)) * cloud.size, 0);
        // Pictures are dealt out in turn: with three of them, clouds 0 to 5 get 0, 1, 2, 0, 1, 2.
        cloud.textureIndex = int(i % size_t(textureCount));
    }
    // Sorting once is enough, since moving and wrapping change positions but not sizes.
    std::sort(m_clouds.begin(), m_clouds.end(),
              [](const Cloud& a, const Cloud& b) { return a.size < b.size; });
}

void Background::Update(math::real /*dt*/)
{
    if (!m_drawClouds.Get())
        return;
    if (m_clouds.empty())
        GenerateClouds();
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    const double time = simulation.m_time;
    const float d = float(time - m_lastSimulationTime);
    // Stored before the checks, so that a step skipped below is not made up for later.
    m_lastSimulationTime = time;
    // A step from 4.0 to 4.02 moves the clouds by 0.02 seconds. Time that stands still, runs
    // backwards or jumps by more than a second leaves them where they are.
    if (!(std::isfinite(d) && d > 0 && d <= 1 && simulation.m_running.Get()))
        return;
    const util::ProfileScope scope("Background::Update");
    for (Cloud& cloud : m_clouds)
        cloud.position += d * cloud.velocity;
}

void Background::Draw(const math::Vec2& size)
{
    const util::ProfileScope scope("Background::Draw");
    // These scopes span both parts of the drawing; DrawClouds changes the matrix and the colour
    // without putting them back itself.
    const rendering::MatrixScope matrix;
    const rendering::KeepColor color;
    const rendering::AttribScope attributes(0xFFFFF);
    // Comes first, while coordinates are still GUI units and before the clouds blend over it.
    DrawSky(size);
    if (m_drawClouds.Get())
        DrawClouds(size);
}

void Background::DrawSky(const math::Vec2& size) const
{
    const util::ProfileScope scope("Draw sky color");
    rendering::Renderer::GetInstance()->SetColor(m_skyColor.Get());
    DrawQuad(0, 0, size.x, size.y);
}

void Background::Wrap(const math::Vec2& centre)
{
    const util::ProfileScope scope("Wrapping");
    const math::Vec2 field = m_fieldSize;
    for (Cloud& cloud : m_clouds)
    {
        cloud.position.x = WrapCoordinate(cloud.position.x, centre.x, field.x);
        cloud.position.y = WrapCoordinate(cloud.position.y, centre.y, field.y);
    }
}

void Background::DrawClouds(const math::Vec2& size)
{
    rendering::GLFunctions& gl = rendering::GL();
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const Camera& camera = Scene::GetInstance()->GetCamera();
    const math::Vec2 c = size / 2;
    const math::real shift = 1 - kLayerScale;
    // Scales about the screen's centre: x becomes 0.7 x + 0.3 c.x, so with c.x = 400 the point 400
    // stays and 500 moves to 470.
    const math::Mat3 layer(kLayerScale, 0, shift * c.x, 0, kLayerScale, shift * c.y, 0, 0, 1);
    const math::Mat3 toGUI = layer * camera.GetWorldToGUI();
    // The inverse of the whole transform gives the cloud position shown at the screen's centre,
    // which is where the field has to be centred before anything is drawn.
    Wrap(math::TransformPointAffine(math::Inverted(toGUI), c));
    MultMatrix(toGUI);
    gl.Enable(GL_TEXTURE_2D);
    rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 1, 1, m_cloudOpacity.Get()));

    const math::BoundingBox2 box = camera.GetVisibleBox();
    const math::Vec2 middle = (box.min + box.max) / 2;
    const math::Vec2 extent = box.max - box.min;
    for (const Cloud& cloud : m_clouds)
    {
        const math::real half = cloud.size / 2;
        const math::Vec2& p = cloud.position;
        // The box is the camera's, while the shrunk layer shows about 1 / 0.7 = 1.43 times as
        // much. Allowing a whole extent to either side of the middle, not half, covers that; half
        // the cloud's size keeps those that only reach in.
        if (!(std::abs(p.x - middle.x) < extent.x + half &&
              std::abs(p.y - middle.y) < extent.y + half))
            continue;
        const rendering::TexturePtr texture = m_textures[size_t(cloud.textureIndex)]->Get();
        // Texture 0 is OpenGL's default texture, bound when the proxy gives none.
        gl.BindTexture(GL_TEXTURE_2D, texture ? texture->GetID() : 0);
        DrawQuad(p.x - half, p.y - half, p.x + half, p.y + half);
    }
    if (!m_textures.empty())
        m_textures.back()->Get();
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.Disable(GL_BLEND);
}

} // namespace app
