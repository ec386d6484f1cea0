#pragma once

#include "gui/components/Slider.h"

namespace app
{

// The scene camera's zoom as a multiple of the default zoom, 0.01 to 20 on a logarithmic
// track; a middle click goes back to 1. It follows the camera through "zoom" and every frame.
class ZoomSlider : public gui::Slider
{
public:
    ZoomSlider();
    ~ZoomSlider() override;

    // The base first, then the camera's zoom.
    void Update(math::real dt) override;
    // Sets the camera, unless the value came from the camera.
    void OnValueChanged() override;
    void UpdateValue();
    void OnCameraZoomChanged() { UpdateValue(); }

private:
    // Set while the value comes from the camera: float(z / 150) * 150 need not be z again,
    // and writing it back would nudge a zoom nobody changed.
    bool m_followingCamera = false;
};

using ZoomSliderPtr = util::SharedPtr<ZoomSlider>;

} // namespace app
