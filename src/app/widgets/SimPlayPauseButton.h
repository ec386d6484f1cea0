#pragma once

#include "gui/components/AbstractToggleButton.h"
#include "gui/components/Icon.h"

namespace script
{
template <class T> class TAttrib;
}

namespace app
{

// Starts and stops the simulation: state 1 and the "pause" icon while "running" of "Sim" is
// true, state 0 and "play" while it stands. It follows the attribute, whoever sets it; a start
// made by the button itself is recorded as the undoable step "UndoSimStart" first, so that an
// undo brings the scene back to that moment. A stop records nothing.
class SimPlayPauseButton : public gui::AbstractToggleButton
{
public:
    SimPlayPauseButton();
    ~SimPlayPauseButton() override;

    void ApplyState(int state) override;

    const gui::IconPtr& GetIcon() const { return m_icon; }
    const gui::Icon::TextureHandle& GetPlayTexture() const { return m_playTexture; }
    const gui::Icon::TextureHandle& GetPauseTexture() const { return m_pauseTexture; }

private:
    void OnRunningChanged();

    gui::Icon::TextureHandle m_playTexture;
    gui::Icon::TextureHandle m_pauseTexture;
    gui::IconPtr m_icon;
    util::SharedPtr<script::TAttrib<bool>> m_running;
};

using SimPlayPauseButtonPtr = util::SharedPtr<SimPlayPauseButton>;

} // namespace app
