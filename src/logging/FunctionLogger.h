#pragma once

#include "logging/ILogger.h"

#include <boost/function.hpp>

namespace logging
{

// Hands every text to a function, such as the in-game console's output.
class FunctionLogger : public ILogger
{
public:
    using Function = boost::function<void(const util::String&)>;

    FunctionLogger(int mask, const Function& function);

    // A failing function is reported, never passed on.
    void Log(const util::String& text) override;

private:
    Function m_function;
};

} // namespace logging
