/*
 * Ties a slider to the scene camera's zoom in both directions. UpdateValue copies the camera's
 * zoom to the slider with m_followingCamera set, and OnValueChanged stops early while it is set,
 * so the copy is not written back.
 */
#include "app/widgets/ZoomSlider.h"

#include "app/scene/Camera.h"
#include "app/scene/Scene.h"
#include "script/TypedAttributes.h"
#include "util/ScopedFlag.h"

namespace app
{

namespace
{

Camera& SceneCamera()
{
    return Scene::GetInstance()->GetCamera();
}

} // namespace

// The ends in single precision, as the camera keeps its limits: 0.0099999998 to 20.
ZoomSlider::ZoomSlider()
    : gui::Slider(Camera::GetMinZoom() / Camera::GetDefaultZoom(),
                  Camera::GetMaxZoom() / Camera::GetDefaultZoom())
{
    SetLogarithmic(true);
    SetDefaultValue(1);
    util::SharedPtrDynamicCast<script::TAttrib<float>>(SceneCamera().FindVariable("zoom"))
        ->AddCallback(util::MakeCallback(&ZoomSlider::UpdateValue, this));
    // The callback reports later changes, so the present zoom is fetched here.
    UpdateValue();
}

ZoomSlider::~ZoomSlider() = default;

void ZoomSlider::Update(math::real dt)
{
    gui::Slider::Update(dt);
    UpdateValue();
}

void ZoomSlider::OnValueChanged()
{
    gui::Slider::OnValueChanged();
    if (m_followingCamera)
        return;
    SceneCamera().SetZoom(float(GetValue()) * Camera::GetDefaultZoom());
}

void ZoomSlider::UpdateValue()
{
    // Must precede SetValue, which can lead into OnValueChanged.
    const util::ScopedFlag following(m_followingCamera);
    SetValue(SceneCamera().GetZoom() / Camera::GetDefaultZoom());
}

} // namespace app
