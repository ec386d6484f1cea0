#pragma once

#include "logging/ILogger.h"
#include "logging/Log.h"
#include "util/Singleton.h"

#include <set>

namespace logging
{

// Fans the texts of logging::Log out to the sinks. A warning or error already seen in this
// or the previous frame is dropped, so that a failure repeated every frame is written once.
class Logger : public util::Pointee, public util::Singleton<Logger>
{
public:
    Logger();
    ~Logger() override;

    // A sink already present stays once.
    void AddLogger(const util::SharedPtr<ILogger>& sink);

    // Called by logging::Log only, with the prefixed text.
    void Log(LogLevel level, const util::String& text);

    // Once per frame: starts a new frame for the repeat rule.
    void Update();

private:
    struct ByIdentity
    {
        bool operator()(const util::SharedPtr<ILogger>& a, const util::SharedPtr<ILogger>& b) const
        {
            return a.Get() < b.Get();
        }
    };

    std::set<util::SharedPtr<ILogger>, ByIdentity> m_sinkSet;
    std::set<util::String> m_thisFrameSet;
    std::set<util::String> m_lastFrameSet;
};

} // namespace logging
