#pragma once

#include "gui/Component.h"
#include "math/Vector4.h"
#include "rendering/TextureManager.h"
#include "util/CallbackSet.h"

#include <optional>
#include <utility>

namespace gui
{

// A horizontal track from min to max, linear or logarithmic, with a knob at the value. A
// click or a drag sets the value under the pointer, snapped to the simplest number within
// half a window pixel; a middle click restores the default. A user change is bracketed by
// the begin and end callbacks; every change of the value calls the change callbacks.
class Slider : public Component
{
public:
    // min must lie below max.
    Slider(double min, double max);
    ~Slider() override;

    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    void OnClick(const input::ClickEvent& event) override;
    void DrawComp() override;

    virtual double GetValue() const { return m_value; }
    // Only a different value (NaN differs from everything) is stored and announced.
    virtual void SetValue(double value);
    virtual void StoreValue(double value) { m_value = value; }
    // The middle click's value; the slider's tooltip then tells of it.
    virtual void SetDefaultValue(double value);
    virtual std::pair<double, double> GetRange() const { return {m_min, m_max}; }
    virtual void OnChangeBegin() { m_beginCallbacks.CallAll(); }
    virtual void OnValueChanged() { m_changeCallbacks.CallAll(); }
    virtual void OnChangeEnd() { m_endCallbacks.CallAll(); }

    // The logarithmic scale needs a minimum above 0.
    void SetLogarithmic(bool logarithmic);
    bool IsLogarithmic() const { return m_logarithmic; }
    bool IsDragging() const { return m_dragging; }
    const std::optional<double>& GetDefaultValue() const { return m_defaultValue; }

    // The knob's x in local units; NaN for a NaN value.
    math::real ValueToPosition() const;
    // At or beyond the track's ends the end values, unclamped; inside, within the range.
    double PositionToValue(math::real x) const;
    // The simplest value within half a window pixel of a point in GUI coordinates.
    void SetValueFromPoint(const math::Vec2& point);

    // Taken at or beyond the track's ends instead of min and max; owners set them.
    std::optional<double> m_lowEndValue;
    std::optional<double> m_highEndValue;
    // The track's colours at its ends and middle (without one, the ends' average) and a
    // texture drawn in their place; owners set them.
    math::Vec4 m_leftColor;
    math::Vec4 m_rightColor;
    std::optional<math::Vec4> m_middleColor;
    rendering::TextureProxy m_texture;
    util::CallbackSet m_beginCallbacks;
    util::CallbackSet m_changeCallbacks;
    util::CallbackSet m_endCallbacks;

private:
    // Local x of the track's start and end.
    std::pair<math::real, math::real> GetTrackRange() const;
    bool DrawTexture(math::real x0, math::real x1) const;
    void DrawColors(const math::Vec4& color, math::real x0, math::real x1) const;
    void DrawKnob(const math::Vec4& color) const;

    double m_min;
    double m_max;
    double m_value;
    bool m_logarithmic;
    bool m_dragging;
    std::optional<double> m_defaultValue;
};

using SliderPtr = util::SharedPtr<Slider>;

} // namespace gui
