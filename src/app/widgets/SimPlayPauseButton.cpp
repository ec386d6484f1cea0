/*
 * Keeps a toggle button and the simulation's running attribute in step both ways. ApplyState
 * writes the button's state to the attribute, and a change made elsewhere comes back through
 * OnRunningChanged.
 */
#include "app/widgets/SimPlayPauseButton.h"

#include "app/undo/SimStart.h"
#include "app/undo/Undoer.h"
#include "gui/Layout.h"
#include "physics/Simulation.h"
#include "script/TypedAttributes.h"

namespace app
{

namespace
{

const math::real kIconSide = 32;

} // namespace

SimPlayPauseButton::SimPlayPauseButton()
    : m_running(physics::Simulation::GetInstance()->m_running.GetPtr())
{
    m_playTexture = gui::LoadStateTexture("play");
    m_pauseTexture = gui::LoadStateTexture("pause");
    m_icon = gui::IconPtr(new gui::Icon(m_playTexture));
    m_running->AddCallback(util::MakeCallback(&SimPlayPauseButton::OnRunningChanged, this));
    // Needs the icon and both textures, so it follows their creation. The state comes from the
    // attribute itself, so this call neither records a step nor writes the attribute.
    ApplyState(m_running->Get() ? On : Off);
    SetLayout(gui::LayoutPtr(new gui::ListLayout(0, 0)));
    DoLayout();
    AddChild(m_icon);
}

SimPlayPauseButton::~SimPlayPauseButton() = default;

// Setting "running" here calls OnRunningChanged, which finds the state already stored.
void SimPlayPauseButton::ApplyState(int state)
{
    AbstractToggleButton::ApplyState(state);
    const bool run = state == On;
    // Recorded while the attribute is still false, so it has to precede Set. A start made
    // elsewhere arrives with the attribute already true and records nothing here.
    if (run && !m_running->Get())
        Undoer::GetInstance()->Do(ActionPtr(new SimStart));
    if (m_running->Get() != run)
        m_running->Set(run);
    m_icon->SetTexture(run ? m_pauseTexture : m_playTexture);
    m_icon->SetSize(math::Vec2(kIconSide, kIconSide));
}

void SimPlayPauseButton::OnRunningChanged()
{
    SetState(m_running->Get() ? On : Off);
}

} // namespace app
