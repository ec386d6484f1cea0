#pragma once

#include "script/SceneCode.h"
#include "util/Exception.h"

#include <cstdint>

namespace script
{

// A run-time script error; carries only its message.
class ScriptException : public BadDataException
{
public:
    using BadDataException::BadDataException;
    ~ScriptException() override;
};

// Passed by constant reference through every evaluation and call.
struct Settings
{
    // Holds one level of call depth for as long as it lives. The levels of every record
    // count together as well: an attribute or a handler that starts an evaluation with a
    // fresh record while another runs must not start again at depth 0.
    class OnFunctionCall
    {
    public:
        // Inline: every call and operator passes here.
        explicit OnFunctionCall(const Settings& settings) : m_settings(&settings)
        {
            if (settings.depth >= settings.GetMaxDepth() ||
                s_callsUnderWay >= settings.GetMaxDepth() || SceneCode::IsRunning())
                Check(settings);
            ++settings.depth;
            ++s_callsUnderWay;
        }
        ~OnFunctionCall()
        {
            --m_settings->depth;
            --s_callsUnderWay;
        }
        OnFunctionCall(const OnFunctionCall&) = delete;
        OnFunctionCall& operator=(const OnFunctionCall&) = delete;

    private:
        // The overflow, and the step of scene code.
        static void Check(const Settings& settings);

        const Settings* m_settings;
        // Calls under way with any record; script runs on the main thread only.
        static uint32_t s_callsUnderWay;
    };

    Settings() : silent(false), depth(0) {}

    unsigned GetMaxDepth() const { return 100; }

    // The deepest nesting of brackets the parser reads and of values a walk goes through.
    static const unsigned s_maxNesting = 1000;

    // Failing statements are not reported when set.
    bool silent;
    // Calls under way with this record; only the guard changes it.
    mutable uint32_t depth;
};

// Holds one level of a walk through nested values (lists in lists) for as long as it lives.
// Values are built step by step and may nest far deeper than any text the parser reads, so a
// walk that recurses ends with an error past the parser's nesting limit instead of running
// out of native stack.
class ValueNestingGuard
{
public:
    ValueNestingGuard();
    ~ValueNestingGuard();
    ValueNestingGuard(const ValueNestingGuard&) = delete;
    ValueNestingGuard& operator=(const ValueNestingGuard&) = delete;

private:
    static unsigned s_depth;
};

} // namespace script
