#pragma once

#include "math/BoundingBox2.h"
#include "math/Matrix3.h"
#include "script/Reflected.h"
#include "script/TypedAttributes.h"

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// "Camera": the scene's view. Until the application shell steers it, it keeps the pan, the
// zoom and the group it follows, and maps between world and GUI coordinates (GUI y downwards)
// with matrices that follow the pan, the zoom and the view size, or that are set directly.
// "pan", "zoom" and "rotation" mirror the view: a script that writes one moves the view
// there at once. The rotation is kept but does not turn the view yet.
class Camera : public script::Reflected
{
public:
    Camera();
    ~Camera() override;

    // Zoom 150, pan (0, 0), rotation 0, no tracked group.
    void Reset();
    // Nothing moves the view over time yet: the matrices are made anew from the pan, the
    // zoom and the view size.
    void Update(math::real dt);

    // The angle of the group's heaviest finite shape; NaN for a null or empty group and for
    // one without a finite shape of finite mass.
    math::real GetTrackedAngle(const GroupPtr& group) const;
    // Null follows nothing. The previous group leaves the scene's registry; the new one is
    // named "tracked" and registered when its centre is finite, otherwise dropped again.
    void SetTrackedGroup(GroupPtr group);
    const GroupPtr& GetTrackedGroup() const { return m_trackedGroup; }

    // The world point at the centre of the view.
    math::Vec2 GetPan() const { return m_pan; }
    void SetPan(const math::Vec2& pan);
    // GUI units per world unit.
    math::real GetZoom() const { return m_zoom; }
    // Radians, counterclockwise.
    math::real GetRotation() const { return m_rotation; }
    void SetRotation(math::real rotation) { m_rotationAttrib = float(rotation); }
    // "trackRotation": whether the view turns with the tracked group.
    bool GetTrackRotation() const { return m_trackRotation.Get(); }
    // Centres the box and zooms so that it fills the view; an extent that gives no finite
    // zoom keeps the zoom.
    void ShowBox(const math::BoundingBox2& box);
    // The world box of the view.
    math::BoundingBox2 GetVisibleBox() const;

    // The view's size in GUI units, 800 x 600 until set.
    const math::Vec2& GetViewSize() const { return m_viewSize; }
    void SetViewSize(const math::Vec2& size);

    const math::Mat3& GetWorldToGUI() const { return m_worldToGUI; }
    const math::Mat3& GetGUIToWorld() const { return m_guiToWorld; }
    // Replaces both matrices (the other one is the inverse) until the view next changes.
    void SetWorldToGUI(const math::Mat3& worldToGUI);
    // The pan, zoom and rotation that the world-to-GUI matrix shows. Until the view is
    // smoothed the target is the view itself, and JumpToTarget has nothing to do.
    void SetFromMatrix(const math::Mat3& worldToGUI);
    // The same from a GUI-to-world matrix, which must have an inverse.
    void SetFromInverseMatrix(const math::Mat3& guiToWorld);
    void JumpToTarget() {}
    // World units per window pixel: the world length of a GUI unit over the GUI's "scale".
    math::real GetPixelSize() const;
    math::Vec2 GUIToWorld(const math::Vec2& guiPoint) const;
    // A GUI movement as a world vector.
    math::Vec2 GUIToWorldDir(const math::Vec2& guiMovement) const;
    // Moves the view so that the world follows a pointer movement of that many GUI units.
    void PanBy(const math::Vec2& guiMovement);

private:
    void UpdateTransforms();
    void OnAttribChanged();
    void WriteAttributes();

    script::AttribHandle<math::Vec2> m_panAttrib;
    script::AttribHandle<float> m_zoomAttrib;
    script::AttribHandle<float> m_rotationAttrib;
    script::AttribHandle<bool> m_trackRotation;
    bool m_ignoreAttribChange = false;
    math::Vec2 m_pan;
    math::real m_zoom;
    math::real m_rotation = 0;
    math::Vec2 m_viewSize;
    math::Mat3 m_worldToGUI;
    math::Mat3 m_guiToWorld;
    GroupPtr m_trackedGroup;
};

using CameraPtr = util::SharedPtr<Camera>;

} // namespace app
