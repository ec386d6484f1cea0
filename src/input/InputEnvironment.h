#pragma once

#include "math/Vector2.h"
#include "util/Pointee.h"

namespace input
{

// While pen input counts, the click tolerances grow by these factors.
constexpr math::real kPenDistanceFactor = 5;
constexpr math::real kPenTimeFactor = 3;

// What input reads of the layers above it, asked afresh at every use. The runtime core
// installs one that reads the GUI's settings; until then these defaults apply.
class InputEnvironment : public util::Pointee
{
public:
    ~InputEnvironment() override;

    // Window pixels per GUI unit.
    virtual math::real GetScale() const { return 1; }
    // The GUI's click tolerances before the pen factors: how far in GUI units a pressed
    // pointer may travel, and how many seconds a press may be held, before it is a drag.
    virtual math::real GetClickToleranceSetting() const { return 5; }
    virtual math::real GetClickTimeToleranceSetting() const { return 0.3f; }
    virtual bool IsPenInput() const { return false; }

    // Null brings the defaults back.
    static void Install(const util::SharedPtr<InputEnvironment>& environment);
    static const InputEnvironment& Get();
};

// Window pixels, of a position or a movement, in GUI units.
math::Vec2 PixelsToGUI(int x, int y);
// The click tolerances with the pen factors applied.
math::real GetClickTolerance();
math::real GetClickTimeTolerance();

} // namespace input
