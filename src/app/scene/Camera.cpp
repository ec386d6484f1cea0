#include <GL/gl.h>

#include "app/scene/Camera.h"

#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "app/entities/FiniteGeomEntity.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "gui/GUI.h"
#include "gui/Runtime.h"
#include "logging/Log.h"
#include "physics/body/AbstractBody.h"
#include "rendering/GL.h"
#include "util/Assert.h"
#include "util/Callback.h"
#include "util/Exception.h"
#include "util/LexCast.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"
#include "util/ScopedFlag.h"

#include <algorithm>
#include <cmath>

namespace app
{

namespace
{

using math::Mat3;
using math::real;
using math::Vec2;

// A static shape counts as infinitely heavy, as wherever masses are combined.
real MassOf(const physics::Geom& geom)
{
    return geom.m_static ? math::Infinity() : geom.Area() * geom.GetDensity();
}

Mat3 Translation(const Vec2& offset)
{
    return Mat3(1, 0, offset.x, 0, 1, offset.y, 0, 0, 1);
}

Mat3 Scaling(real x, real y)
{
    return Mat3(x, 0, 0, 0, y, 0, 0, 0, 1);
}

Mat3 Rotation(real angle)
{
    const real c = std::cos(angle), s = std::sin(angle);
    return Mat3(c, -s, 0, s, c, 0, 0, 0, 1);
}

// Read without making the GUI: the scene, and with it the camera, comes first at start-up.
Vec2 GUISize()
{
    if (gui::GUI::s_instance)
        return gui::GUI::GetInstance()->GetSize();
    const math::Vec2i window = gui::GetWindowParams().resolution;
    return Vec2(real(window.x), real(window.y));
}

// GUI units per viewport pixel along each axis. The viewport is the window's unless GL holds
// one with an area (a thumbnail renders into a smaller one); without any area both are 1.
struct ViewportRatio
{
    real x, y;
};

ViewportRatio GetViewportRatio(const Vec2& guiSize)
{
    math::Vec2i viewport = gui::GetWindowParams().resolution;
    if (rendering::IsGLLoaded())
    {
        int values[4] = {0, 0, 0, 0};
        rendering::GL().GetIntegerv(GL_VIEWPORT, values);
        if (values[2] > 0 && values[3] > 0)
            viewport = math::Vec2i(values[2], values[3]);
    }
    const ViewportRatio ratio{guiSize.x / real(viewport.x), guiSize.y / real(viewport.y)};
    const auto usable = [](real r) { return math::IsFinite(r) && r > 0; };
    if (!usable(ratio.x) || !usable(ratio.y))
        return ViewportRatio{1, 1};
    return ratio;
}

util::String DescribeTarget(real zoom, const Vec2& pan, real rotation)
{
    return "m_zoom = " + util::ToString(float(zoom)) + ", m_pan = " + util::ToString(pan) +
           ", m_rotation = " + util::ToString(float(rotation));
}

void Warn(const util::String& text)
{
    logging::Log(logging::LOG_WARNING, text);
}

} // namespace

Camera::Camera()
    : Reflected("unnamed", util::WeakPtr<script::ClassObject>()),
      m_panAttrib(script::CreateAttrib(this, "pan", Vec2(0, 0))),
      m_zoomAttrib(script::CreateAttrib(this, "zoom", float(GetDefaultZoom()))),
      m_rotationAttrib(script::CreateAttrib(this, "rotation", 0.0f)),
      m_smoothFactor(script::CreateAttrib(this, "smoothFactor", 0.9f)),
      m_smoothPan(script::CreateAttrib(this, "smoothPan", true)),
      m_smoothZoom(script::CreateAttrib(this, "smoothZoom", true)),
      m_smoothRotation(script::CreateAttrib(this, "smoothRotation", true)),
      m_trackRotation(script::CreateAttrib(this, "trackRotation", false)),
      m_currentZoom(GetDefaultZoom()), m_zoom(GetDefaultZoom())
{
    SetReflectedName("Camera");
    OnChange();
    const util::CallbackPtr changed = util::MakeCallback(&Camera::OnAttribChanged, this);
    m_panAttrib->AddCallback(changed);
    m_zoomAttrib->AddCallback(changed);
    m_rotationAttrib->AddCallback(changed);
}

Camera::~Camera() = default;

real Camera::GetViewZoom() const
{
    return m_smoothZoom.Get() ? m_currentZoom : m_zoom;
}

Vec2 Camera::GetViewPan() const
{
    return m_smoothPan.Get() ? m_currentPan : m_pan;
}

real Camera::GetViewRotation() const
{
    return m_smoothRotation.Get() ? m_currentRotation : m_rotation;
}

// The axis whose GUI units cover more viewport pixels is stretched by the quotient of the
// two ratios, so that the world keeps its proportions in a viewport of another shape.
Mat3 Camera::MakeMatrix(real zoom, const Vec2& pan, real rotation) const
{
    const Vec2 size = GUISize();
    const ViewportRatio ratio = GetViewportRatio(size);
    const real least = std::min(ratio.x, ratio.y);
    const real zx = zoom * ratio.x / least, zy = zoom * ratio.y / least;
    const real c = std::cos(rotation), s = std::sin(rotation);
    // The product written out.
    return Mat3(zx * c, -zx * s, size.x / 2 - zx * (c * pan.x - s * pan.y), -zy * s, -zy * c,
                size.y / 2 + zy * (s * pan.x + c * pan.y), 0, 0, 1);
}

Mat3 Camera::GetWorldToGUI() const
{
    return MakeMatrix(GetViewZoom(), GetViewPan(), GetViewRotation());
}

Mat3 Camera::GetGUIToWorld() const
{
    return math::Inverted(GetWorldToGUI());
}

Mat3 Camera::WorldToGUITarget() const
{
    const Mat3 matrix = MakeMatrix(m_zoom, m_pan, m_rotation);
    if (!math::IsFinite(matrix))
        Warn("Bad matrix in Camera::WorldToGUITarget. " +
             DescribeTarget(m_zoom, m_pan, m_rotation));
    return matrix;
}

Mat3 Camera::GUIToWorldTarget() const
{
    return math::Inverted(WorldToGUITarget());
}

Vec2 Camera::GUIToWorld(const Vec2& guiPoint) const
{
    PROFILE2_SECTION("Camera::GUIToWorld");
    return math::TransformPoint(GetGUIToWorld(), guiPoint);
}

Vec2 Camera::GUIToWorldDir(const Vec2& guiDelta) const
{
    return math::TransformVector(GetGUIToWorld(), guiDelta);
}

Vec2 Camera::GetViewSize() const
{
    if (const Shell* shell = FindShell())
    {
        const Vec2 size = shell->GetAppSize();
        if (size.x > 0 && size.y > 0)
            return size;
    }
    return GUISize();
}

math::BoundingBox2 Camera::GetVisibleBox() const
{
    const Vec2 size = GetViewSize();
    const Mat3 toWorld = GetGUIToWorld();
    math::BoundingBox2 box;
    for (const Vec2& corner : {Vec2(0, 0), Vec2(size.x, 0), Vec2(0, size.y), size})
        box.Add(math::TransformPoint(toWorld, corner));
    return box;
}

math::OBB2D Camera::GetVisibleOBB() const
{
    const Vec2 size = GetViewSize();
    const Mat3 toWorld = GetGUIToWorld();
    Vec2 corners[4] = {Vec2(0, 0), Vec2(size.x, 0), Vec2(0, size.y), size};
    for (Vec2& corner : corners)
        corner = math::TransformPoint(toWorld, corner);
    const real r = GetViewRotation();
    return math::OBB2D::FromAxis(corners, 4, Vec2(std::cos(r), std::sin(r)));
}

void Camera::SetZoom(real zoom)
{
    m_zoom = zoom;
    OnChange();
}

void Camera::SetPan(const Vec2& pan)
{
    m_pan = pan;
    OnChange();
}

void Camera::SetRotation(real rotation)
{
    m_rotation = rotation;
    OnChange();
}

void Camera::PanBy(const Vec2& guiDelta)
{
    SetPan(GetPan() - GUIToWorldDir(guiDelta));
}

void Camera::ZoomBy(real steps)
{
    const real zoomFactor = GetSettings().GetZoomFactor();
    m_zoom *= std::pow(real(2), zoomFactor * steps);
    OnChange();
}

void Camera::ZoomAt(const Vec2& guiPoint, real factor)
{
    SetFromMatrix(Translation(guiPoint) * Scaling(factor, factor) * Translation(-guiPoint) *
                  WorldToGUITarget());
}

void Camera::ShowBox(const math::BoundingBox2& worldBox)
{
    if (!math::IsFinite(worldBox.min) || !math::IsFinite(worldBox.max))
        return;
    const Vec2 size = GetViewSize();
    const Vec2 extent = worldBox.max - worldBox.min;
    const Vec2 center = (worldBox.min + worldBox.max) * real(0.5);
    // World units per GUI unit.
    const real s = std::max(extent.x * real(1.1) / size.x, extent.y * real(1.1) / size.y);
    // A point (or a box too small to invert the view for) has no zoom to show it at.
    if (s * s == 0)
    {
        SetPan(center);
        return;
    }
    const Mat3 guiToWorld = Translation(center) * Scaling(s, -s) * Translation(size * real(-0.5));
    SetFromMatrix(math::Inverted(guiToWorld));
}

// Without the GUI's centre, the matrix's first row holds the zoom; without the zoom and the
// flip of y, it is the rotation and then the pan.
void Camera::SetFromMatrix(const Mat3& worldToGUI)
{
    const Mat3 centred = Translation(GUISize() * real(-0.5)) * worldToGUI;
    const real zoom = std::sqrt(centred(0, 0) * centred(0, 0) + centred(0, 1) * centred(0, 1));
    const Mat3 turn = Scaling(1 / zoom, -1 / zoom) * centred;
    const real rotation =
        turn(1, 0) == 0 && turn(0, 0) == 0 ? 0 : std::atan2(turn(1, 0), turn(0, 0));
    m_zoom = zoom;
    m_rotation = rotation;
    // Adding 0 makes a negative zero 0: a view at the origin reads as one.
    m_pan = -math::TransformVector(Rotation(-rotation), Vec2(turn(0, 2), turn(1, 2))) + Vec2();
    OnChange();
}

void Camera::SetFromInverseMatrix(const Mat3& guiToWorld)
{
    SetFromMatrix(math::Inverted(guiToWorld));
}

void Camera::JumpToTarget()
{
    m_currentPan = m_pan;
    m_currentZoom = m_zoom;
    m_currentRotation = m_rotation;
}

void Camera::Reset()
{
    SetZoom(GetDefaultZoom());
    SetPan(Vec2(0, 0));
    SetTrackedGroup(GroupPtr());
    SetRotation(0);
}

void Camera::SetTrackedGroup(GroupPtr group)
{
    if (group == m_trackedGroup)
        return;
    if (m_trackedGroup)
    {
        const GroupPtr previous = m_trackedGroup;
        m_trackedGroup = GroupPtr();
        Scene::GetInstance()->RemoveGroup(previous);
    }
    if (!group)
        return;
    m_trackedGroup = group;
    group->m_name = kTrackedGroup;
    m_trackedCenter = GetTrackedCenter(group);
    m_trackedAngle = GetTrackedAngle(group);
    if (math::IsFinite(m_trackedCenter))
        Scene::GetInstance()->AddGroup(group);
    else
        m_trackedGroup = GroupPtr();
}

Vec2 Camera::GetTrackedCenter(const GroupPtr& group)
{
    if (!group || group->IsEmpty())
        return Vec2(math::NaN(), math::NaN());
    return group->CalcCenterByWeight(true);
}

real Camera::GetTrackedAngle(const GroupPtr& group)
{
    if (!group || group->IsEmpty())
        return math::NaN();
    real heaviestMass = 0;
    real angle = math::NaN();
    for (const EntityPtr& entity : group->m_entities)
    {
        const FiniteGeomEntity* shape = dynamic_cast<const FiniteGeomEntity*>(entity.Get());
        if (!shape)
            continue;
        const physics::Geom& geom = *shape->GetGeom();
        const real mass = MassOf(geom);
        if (math::IsFinite(mass) && mass > heaviestMass)
        {
            heaviestMass = mass;
            angle = geom.GetAngle();
        }
    }
    return angle;
}

void Camera::ResetView()
{
    m_zoom = m_currentZoom = GetDefaultZoom();
    m_pan = m_currentPan = Vec2(0, 0);
    m_rotation = m_currentRotation = 0;
    SetTrackedGroup(GroupPtr());
}

void Camera::OnChange()
{
    using math::IsFinite;
    m_zoom = std::clamp(m_zoom, GetMinZoom(), GetMaxZoom());
    if (!IsFinite(m_zoom) || !IsFinite(m_currentZoom))
    {
        Warn("Camera: Bad zoom detected");
        m_zoom = m_currentZoom = GetDefaultZoom();
    }
    if (!IsFinite(m_rotation) || !IsFinite(m_currentRotation))
    {
        Warn("Camera: Bad rotation detected");
        m_rotation = m_currentRotation = 0;
    }
    // A pan that is not finite would fail every later use of the view.
    if (!IsFinite(m_pan) || !IsFinite(m_currentPan))
    {
        Warn("Camera: Bad pan detected");
        const Vec2 good = IsFinite(m_pan) ? m_pan : IsFinite(m_currentPan) ? m_currentPan : Vec2();
        m_pan = m_currentPan = good;
    }
    m_rotation = physics::NormalizedAngle(m_rotation);
    m_currentRotation = physics::NormalizedAngle(m_currentRotation);
    Mat3 toWorld;
    try
    {
        toWorld = GetGUIToWorld();
    }
    catch (const BadDataException&)
    {
        Warn("Camera: Bad matrix in Camera::OnChange. " +
             DescribeTarget(m_zoom, m_pan, m_rotation));
        ResetView();
        toWorld = GetGUIToWorld();
    }
    // World units per screen pixel: per GUI unit, times the GUI units of a pixel.
    const ViewportRatio ratio = GetViewportRatio(GUISize());
    m_pixelSize = std::sqrt(toWorld(0, 0) * toWorld(0, 0) + toWorld(0, 1) * toWorld(0, 1)) *
                  (ratio.x + ratio.y) / 2;
    CODE_ASSERT(IsFinite(m_pixelSize));
    CODE_ASSERT(m_pixelSize > 0);
    // "pan", "zoom" and "rotation" follow every change at once, not only at the next frame:
    // a scene's view equal to a stale value would be no change to them and never arrive.
    const util::ScopedFlag writing(m_ignoreAttribChange);
    m_panAttrib->Set(m_pan);
    m_zoomAttrib->Set(float(m_zoom));
    m_rotationAttrib->Set(float(m_rotation));
}

void Camera::Update(real dt)
{
    const util::ProfileScope scope("Camera::Update");
    Track();
    m_smoothTime += double(dt);
    const real factor = m_smoothFactor.Get();
    // A factor of 1 would freeze the view and one above it swing it out; a stall of more than
    // a second (or a time that is no number) jumps too.
    if (!(m_smoothTime <= 1) || !(factor > 0 && factor < 1))
    {
        m_smoothTime = 0;
        JumpToTarget();
    }
    else
        while (m_smoothTime > 0)
        {
            m_smoothTime -= 0.01;
            SmoothStep(1 - factor);
        }
    if (GetZoom() < GetMinZoom())
        m_zoom = m_currentZoom = GetMinZoom();
    if (GetMaxZoom() < GetZoom())
        m_zoom = m_currentZoom = GetMaxZoom();
    OnChange();
}

// The zoom moves in log scale, the rotation the shorter way round.
void Camera::SmoothStep(real f)
{
    m_currentPan = m_smoothPan.Get() ? m_currentPan + (m_pan - m_currentPan) * f : m_pan;
    // pow(10, log10(z)) need not give z back: a zoom at its target stays there.
    if (!m_smoothZoom.Get() || m_currentZoom == m_zoom)
        m_currentZoom = m_zoom;
    else
        m_currentZoom =
            std::pow(real(10), (1 - f) * std::log10(m_currentZoom) + f * std::log10(m_zoom));
    if (m_smoothRotation.Get())
        m_currentRotation += f * physics::NormalizedAngle(m_rotation - m_currentRotation);
    else
        m_currentRotation = m_rotation;
}

// Follows the tracked group's centre, and its turn with "trackRotation", without lag; not
// while a tool drags what the group holds.
void Camera::Track()
{
    if (!m_trackedGroup)
        return;
    if (m_trackHold)
    {
        const GroupPtr held = m_trackHold();
        if (held && held->SharesMembers(m_trackedGroup))
            return;
    }
    const Vec2 center = GetTrackedCenter(m_trackedGroup);
    if (!math::IsFinite(center))
    {
        SetTrackedGroup(GroupPtr());
        return;
    }
    const Vec2 step = center - m_trackedCenter;
    real angle = 0, turn = 0;
    if (m_trackRotation.Get())
    {
        angle = GetTrackedAngle(m_trackedGroup);
        turn = physics::NormalizedAngle(angle - m_trackedAngle);
    }
    m_pan += step;
    m_currentPan += step;
    if (math::IsFinite(turn) && turn != 0)
    {
        m_rotation -= turn;
        m_currentRotation -= turn;
    }
    m_trackedCenter = center;
    m_trackedAngle = angle;
}

void Camera::OnAttribChanged()
{
    if (m_ignoreAttribChange)
        return;
    m_pan = m_currentPan = m_panAttrib.Get();
    m_zoom = m_currentZoom = m_zoomAttrib.Get();
    m_rotation = m_currentRotation = physics::NormalizedAngle(m_rotationAttrib.Get());
    m_smoothTime = 0;
}

} // namespace app
