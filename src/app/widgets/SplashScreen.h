#pragma once

#include "gui/Component.h"

namespace app
{

// The product's logo, the version and the maker's logo, stacked. Auto-closing, it fades in,
// stays, fades out and removes itself, or goes at a click on it; without, it only fades in.
class SplashScreen : public gui::Component
{
public:
    explicit SplashScreen(bool autoClose);
    ~SplashScreen() override;

    static math::real GetShowTime() { return 5; }
    static math::real GetFadeInTime() { return 0.5f; }
    static math::real GetFadeOutTime() { return 0.5f; }

    void OnKey(const input::KeyEvent& event) override;
    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    void OnClick(const input::ClickEvent& event) override;
    void Draw() override;
    void Update(math::real dt) override;

    // The opacity the panel is drawn with now, from 0 to 1.
    math::real GetFadeFactor() const;
    // Leaves the parent after this frame's update; nothing without a parent.
    void Close();

private:
    double m_startTime;
    bool m_autoClose;
};

// The auto-closing splash, centred on the GUI root.
void ShowSplashScreen();
// The body of the "About" window.
gui::ComponentPtr MakeAbout();

} // namespace app
