#pragma once

#include "math/Vector2.h"
#include "util/Pointee.h"

namespace input
{

class InputDelegator;

// What input reads of the layers above it, asked afresh at every use. The runtime core
// installs one that forwards the GUI's and the simulation's own answers; until then these
// defaults apply, which are theirs at their default settings without pen input.
class InputEnvironment : public util::Pointee
{
public:
    ~InputEnvironment() override;

    // The current window, which the pen tablet maps its packets into.
    virtual int GetWindowHeight() const { return 600; }
    virtual bool IsFullScreen() const { return false; }

    // Window pixels per GUI unit.
    virtual math::real GetScale() const { return 1; }
    // How far in GUI units a pressed pointer may travel, and how many seconds a press may be
    // held, before it becomes a drag; both already widened while pen input counts.
    virtual math::real GetClickTolerance() const { return 5; }
    virtual math::real GetClickTimeTolerance() const { return 0.3f; }
    // Where key chords put their relays: the GUI's root component; null for none.
    virtual util::SharedPtr<InputDelegator> GetRelayHost() const;
    // Whether the simulation runs: chords that act only while it runs ignore presses in a
    // pause.
    virtual bool IsSimulationRunning() const { return true; }

    // Null brings the defaults back.
    static void Install(const util::SharedPtr<InputEnvironment>& environment);
    static const InputEnvironment& Get();
};

// Window pixels, of a position or a movement, in GUI units.
math::Vec2 PixelsToGUI(int x, int y);

} // namespace input
