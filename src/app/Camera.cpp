/*
 * Keeps a pan, a zoom and a rotation and derives from pan, zoom and view size a pair of matrices,
 * each the inverse of the other, that the conversion methods read. Setters change the plain
 * members and then go through UpdateTransforms, which rebuilds both matrices and mirrors the view
 * into the script attributes. A script's write comes back the other way through OnAttribChanged,
 * and a flag keeps the two directions from feeding each other. The followed group is registered
 * with the scene for as long as it is tracked.
 */
#include "app/Camera.h"

#include "app/FiniteGeomEntity.h"
#include "app/Group.h"
#include "app/Scene.h"
#include "gui/GUI.h"
#include "util/Assert.h"
#include "util/Callback.h"
#include "util/ScopedFlag.h"

#include <algorithm>
#include <cmath>

namespace app
{

namespace
{

const math::real kDefaultZoom = 150;

// A static shape counts as infinitely heavy, as wherever masses are combined.
math::real MassOf(const physics::Geom& geom)
{
    return geom.m_static ? math::Infinity() : geom.Area() * geom.GetDensity();
}

} // namespace

Camera::Camera()
    : Reflected("Camera", util::WeakPtr<script::ClassObject>()),
      m_panAttrib(script::CreateAttrib(this, "pan", math::Vec2(0, 0))),
      m_zoomAttrib(script::CreateAttrib(this, "zoom", float(kDefaultZoom))),
      m_rotationAttrib(script::CreateAttrib(this, "rotation", 0.0f)),
      m_trackRotation(script::CreateAttrib(this, "trackRotation", false)), m_zoom(kDefaultZoom),
      m_viewSize(800, 600)
{
    // The matrices and attributes agree before the callbacks are attached. "trackRotation" gets no
    // callback, so writing it does not rebuild the view.
    UpdateTransforms();
    m_panAttrib->AddCallback(util::MakeCallback(&Camera::OnAttribChanged, this));
    m_zoomAttrib->AddCallback(util::MakeCallback(&Camera::OnAttribChanged, this));
    m_rotationAttrib->AddCallback(util::MakeCallback(&Camera::OnAttribChanged, this));
}

Camera::~Camera() = default;

void Camera::Reset()
{
    m_zoom = kDefaultZoom;
    m_pan = math::Vec2(0, 0);
    m_rotation = 0;
    SetTrackedGroup(GroupPtr());
    UpdateTransforms();
}

math::real Camera::GetTrackedAngle(const GroupPtr& group) const
{
    if (!group)
        return math::NaN();
    // Static shapes have infinite mass and drop out at the IsFinite test. With masses 2, infinite
    // and 5 the angle of the third shape is returned; on a tie the earlier shape stays.
    const physics::Geom* heaviest = nullptr;
    math::real heaviestMass = 0;
    for (const EntityPtr& entity : group->m_entities)
    {
        const FiniteGeomEntity* shape = dynamic_cast<const FiniteGeomEntity*>(entity.Get());
        if (!shape)
            continue;
        const math::real mass = MassOf(*shape->GetGeom());
        if (math::IsFinite(mass) && (!heaviest || mass > heaviestMass))
        {
            heaviest = shape->GetGeom().Get();
            heaviestMass = mass;
        }
    }
    return heaviest ? heaviest->GetAngle() : math::NaN();
}

void Camera::SetTrackedGroup(GroupPtr group)
{
    if (group == m_trackedGroup)
        return;
    if (m_trackedGroup)
    {
        // The local pointer keeps the old group alive through RemoveGroup, while the member is
        // already null for anything that asks the camera during the call.
        const GroupPtr previous = m_trackedGroup;
        m_trackedGroup = GroupPtr();
        Scene::GetInstance()->RemoveGroup(previous);
    }
    if (!group)
        return;
    group->m_name = kTrackedGroup;
    const math::BoundingBox2 box = group->CalcAABB();
    // By now the previous group is gone and this one renamed; without a finite centre the camera
    // is left following nothing.
    if (!math::IsFinite((box.min + box.max) * math::real(0.5)))
        return;
    m_trackedGroup = group;
    Scene::GetInstance()->AddGroup(group);
}

void Camera::SetPan(const math::Vec2& pan)
{
    m_pan = pan;
    UpdateTransforms();
}

void Camera::ShowBox(const math::BoundingBox2& box)
{
    const math::Vec2 center = (box.min + box.max) * math::real(0.5);
    if (!math::IsFinite(center))
        return;
    m_pan = center;
    const math::Vec2 extent = box.max - box.min;
    // The smaller ratio makes the whole box fit: a 4 x 2 box in an 800 x 600 view gives min(200,
    // 300) = 200. A single point divides by zero, and the infinite result leaves the zoom alone
    // although the pan has moved.
    const math::real zoom = std::min(m_viewSize.x / extent.x, m_viewSize.y / extent.y);
    if (math::IsFinite(zoom) && zoom > 0)
        m_zoom = zoom;
    UpdateTransforms();
}

math::BoundingBox2 Camera::GetVisibleBox() const
{
    math::BoundingBox2 box;
    const math::Vec2 corners[] = {math::Vec2(0, 0), math::Vec2(m_viewSize.x, 0),
                                  math::Vec2(0, m_viewSize.y), m_viewSize};
    // The y flip puts the GUI's top left corner at the world box's upper edge, so the box is grown
    // from all four corners instead of being built from two.
    for (const math::Vec2& corner : corners)
        box.Add(math::TransformPointAffine(m_guiToWorld, corner));
    return box;
}

void Camera::Update(math::real)
{
    UpdateTransforms();
}

void Camera::SetViewSize(const math::Vec2& size)
{
    m_viewSize = size;
    UpdateTransforms();
}

void Camera::SetWorldToGUI(const math::Mat3& worldToGUI)
{
    // The pan, zoom and attributes stay untouched, so the next UpdateTransforms, even one from
    // Update, overwrites these matrices.
    m_worldToGUI = worldToGUI;
    m_guiToWorld = math::Inverted(worldToGUI);
}

// The matrix's first column is the world x axis in GUI units: its length is the zoom, its
// turn the rotation (GUI y points down); the pan is the world point at the view's centre.
void Camera::SetFromMatrix(const math::Mat3& worldToGUI)
{
    const math::Vec2 xAxis(worldToGUI(0, 0), worldToGUI(1, 0));
    m_zoom = xAxis.Length();
    m_rotation = std::atan2(-xAxis.y, xAxis.x);
    // The centre depends on the current view size, which therefore has to be set beforehand.
    m_pan = math::TransformPointAffine(math::Inverted(worldToGUI), m_viewSize * math::real(0.5));
    UpdateTransforms();
}

void Camera::SetFromInverseMatrix(const math::Mat3& guiToWorld)
{
    // A zero determinant means that the matrix has no inverse to pass on.
    const math::real det = math::Determinant(guiToWorld);
    DATA_ASSERT(det != 0);
    SetFromMatrix(math::Inverted(guiToWorld));
}

math::real Camera::GetPixelSize() const
{
    // At zoom 150 and GUI scale 2 this gives 1/150/2 = 1/300 world unit.
    const math::Vec2 guiUnit(m_guiToWorld(0, 0), m_guiToWorld(0, 1));
    return guiUnit.Length() / gui::GUI::GetInstance()->GetScale();
}

math::Vec2 Camera::GUIToWorld(const math::Vec2& guiPoint) const
{
    return math::TransformPointAffine(m_guiToWorld, guiPoint);
}

math::Vec2 Camera::GUIToWorldDir(const math::Vec2& guiMovement) const
{
    // Only the linear part applies, without the translation: at zoom 150 a movement of (150, 150)
    // becomes (1, -1).
    return math::TransformVector(m_guiToWorld, guiMovement);
}

void Camera::PanBy(const math::Vec2& guiMovement)
{
    // The pan moves against the pointer, which keeps the grabbed world point under it.
    SetPan(m_pan - GUIToWorldDir(guiMovement));
}

// The pan at the view's centre, world y up and GUI y down.
void Camera::UpdateTransforms()
{
    const math::Vec2 center = m_viewSize * math::real(0.5);
    // The pan lands on the centre: with the defaults world (0, 0) maps to (400, 300) and (1, 1) to
    // (550, 150).
    SetWorldToGUI(math::Mat3(m_zoom, 0, center.x - m_zoom * m_pan.x, 0, -m_zoom,
                             center.y + m_zoom * m_pan.y, 0, 0, 1));
    WriteAttributes();
}

// A script moved the view.
void Camera::OnAttribChanged()
{
    if (m_ignoreAttribChange)
        return;
    m_pan = m_panAttrib.Get();
    m_zoom = m_zoomAttrib.Get();
    m_rotation = m_rotationAttrib.Get();
    UpdateTransforms();
}

void Camera::WriteAttributes()
{
    // Without the flag, writing the pan would run OnAttribChanged, which would read the old zoom
    // and rotation back over the new ones.
    const util::ScopedFlag writing(m_ignoreAttribChange);
    m_panAttrib = m_pan;
    m_zoomAttrib = float(m_zoom);
    m_rotationAttrib = float(m_rotation);
}

} // namespace app
