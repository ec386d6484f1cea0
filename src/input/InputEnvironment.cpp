/*
 * Keeps one replaceable environment for the whole process and answers from built-in defaults while
 * none is installed, so callers of Get need no null check.
 */
#include "input/InputEnvironment.h"

#include "input/InputDelegator.h"

namespace input
{

namespace
{

util::SharedPtr<InputEnvironment>& Installed()
{
    // Built on first use, so Install works even when another file's static initialisation calls
    // it.
    static util::SharedPtr<InputEnvironment> installed;
    return installed;
}

} // namespace

InputEnvironment::~InputEnvironment() = default;

util::SharedPtr<InputDelegator> InputEnvironment::GetRelayHost() const
{
    return util::SharedPtr<InputDelegator>();
}

void InputEnvironment::Install(const util::SharedPtr<InputEnvironment>& environment)
{
    Installed() = environment;
}

const InputEnvironment& InputEnvironment::Get()
{
    static const InputEnvironment defaults;
    const InputEnvironment* installed = Installed().Get();
    return installed ? *installed : defaults;
}

math::Vec2 PixelsToGUI(int x, int y)
{
    const math::real scale = InputEnvironment::Get().GetScale();
    return math::Vec2(x / scale, y / scale);
}

} // namespace input
