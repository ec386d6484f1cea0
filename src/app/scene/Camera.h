#pragma once

#include "math/BoundingBox2.h"
#include "math/Matrix3.h"
#include "math/OBB2D.h"
#include "script/Reflected.h"
#include "script/TypedAttributes.h"

#include <functional>

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// "Camera", a child of "Scene": the view onto the world. Pan (the world point at the GUI's
// centre), zoom (GUI units per world unit) and rotation (radians, counterclockwise on screen,
// kept in (-pi, pi]) each come twice: the target, which commands and scripts set, and the
// current value, which glides towards it in steps of 0.01 s. The view uses the current value
// of each quantity whose smoothing is on, else the target. Every transform is made anew from
// these values, the GUI's size and the GL viewport. The camera can follow a group ("tracked")
// and turns a value that would break its transforms back into the default view.
class Camera : public script::Reflected
{
public:
    Camera();
    ~Camera() override;

    static math::real GetMinZoom() { return 1.5f; }
    static math::real GetDefaultZoom() { return 150; }
    static math::real GetMaxZoom() { return GetDefaultZoom() * 20; }

    // The targets.
    math::real GetZoom() const { return m_zoom; }
    math::Vec2 GetPan() const { return m_pan; }
    math::real GetRotation() const { return m_rotation; }
    // World units per screen pixel, as the last OnChange found it.
    math::real GetPixelSize() const { return m_pixelSize; }
    // What is drawn: per quantity the current value while it is smoothed, else the target.
    math::real GetViewZoom() const;
    math::Vec2 GetViewPan() const;
    math::real GetViewRotation() const;

    // World to GUI for these values: T(w/2, h/2) diag(z sx, -z sy) R(r) T(-p), with (w, h)
    // the GUI's size and sx, sy keeping world shapes square in a viewport of another shape.
    math::Mat3 MakeMatrix(math::real zoom, const math::Vec2& pan, math::real rotation) const;
    math::Mat3 GetWorldToGUI() const;
    // The inverses throw the data assertion "det != 0" for a singular matrix.
    math::Mat3 GetGUIToWorld() const;
    // The view the smoothing heads for; a matrix that is not finite is logged and returned.
    math::Mat3 WorldToGUITarget() const;
    math::Mat3 GUIToWorldTarget() const;
    math::Vec2 GUIToWorld(const math::Vec2& guiPoint) const;
    // A GUI movement as a world vector.
    math::Vec2 GUIToWorldDir(const math::Vec2& guiDelta) const;
    // The application's area in GUI units; the GUI's size while there is no application or
    // it has not been laid out.
    math::Vec2 GetViewSize() const;
    // What the application's area shows, in world coordinates, boxed along the world axes
    // and along the view's rotation.
    math::BoundingBox2 GetVisibleBox() const;
    math::OBB2D GetVisibleOBB() const;

    // These set targets and end with OnChange.
    void SetZoom(math::real zoom);
    void SetPan(const math::Vec2& pan);
    void SetRotation(math::real rotation);
    // The world follows a pointer movement of that many GUI units.
    void PanBy(const math::Vec2& guiDelta);
    // Steps of the application GUI's "zoomFactor", in powers of two.
    void ZoomBy(math::real steps);
    // Zooms by the factor about a GUI point, which keeps its world point.
    void ZoomAt(const math::Vec2& guiPoint, math::real factor);
    // The box fills the application's area with a margin of 10 %, unturned. A box with a
    // coordinate that is not finite changes nothing; a point only pans to it.
    void ShowBox(const math::BoundingBox2& worldBox);
    // The zoom, pan and rotation of a world-to-GUI matrix.
    void SetFromMatrix(const math::Mat3& worldToGUI);
    void SetFromInverseMatrix(const math::Mat3& guiToWorld);
    // The current values take the targets at once.
    void JumpToTarget();
    // Default zoom, pan (0, 0), no tracked group, rotation 0.
    void Reset();

    // Null follows nothing. The previous group leaves the scene's groups; the new one is
    // named "tracked" and joins them when its centre is finite, otherwise it is dropped.
    void SetTrackedGroup(GroupPtr group);
    const GroupPtr& GetTrackedGroup() const { return m_trackedGroup; }
    // The group a tool is dragging now, or null: tracking stands still while it shares
    // members with the tracked group. The tools set it.
    using TrackHold = std::function<GroupPtr()>;
    void SetTrackHold(TrackHold hold) { m_trackHold = std::move(hold); }
    // The group's weighted centre; NaN for a null or empty group.
    static math::Vec2 GetTrackedCenter(const GroupPtr& group);
    // The angle of the group's heaviest shape that is not static; NaN without one.
    static math::real GetTrackedAngle(const GroupPtr& group);

    // Keeps the zoom within its limits, replaces values that are not finite and a view that
    // cannot be inverted by the default view, and computes the pixel size.
    void OnChange();
    // Once per frame: follows the tracked group, smooths, applies the limits and writes the
    // targets back into "pan", "zoom" and "rotation".
    void Update(math::real dt);

private:
    void Track();
    // One step of 0.01 s, closing the share f of each remaining distance.
    void SmoothStep(math::real f);
    void ResetView();
    // A script's write of "pan", "zoom" or "rotation" moves the view there at once.
    void OnAttribChanged();

    script::AttribHandle<math::Vec2> m_panAttrib;
    script::AttribHandle<float> m_zoomAttrib;
    script::AttribHandle<float> m_rotationAttrib;
    script::AttribHandle<float> m_smoothFactor;
    script::AttribHandle<bool> m_smoothPan;
    script::AttribHandle<bool> m_smoothZoom;
    script::AttribHandle<bool> m_smoothRotation;
    script::AttribHandle<bool> m_trackRotation;
    // Frame time not yet worked off in steps; may hold a small negative remainder.
    double m_smoothTime = 0;
    bool m_ignoreAttribChange = false;
    math::Vec2 m_currentPan;
    math::Vec2 m_pan;
    math::real m_currentZoom;
    math::real m_zoom;
    math::real m_currentRotation = 0;
    math::real m_rotation = 0;
    math::real m_pixelSize = 0;
    math::Vec2 m_trackedCenter;
    math::real m_trackedAngle = 0;
    GroupPtr m_trackedGroup;
    TrackHold m_trackHold;
};

using CameraPtr = util::SharedPtr<Camera>;

} // namespace app
