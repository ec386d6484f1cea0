#pragma once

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
    // Holds one level of call depth for as long as it lives.
    class OnFunctionCall
    {
    public:
        explicit OnFunctionCall(const Settings& settings);
        ~OnFunctionCall();
        OnFunctionCall(const OnFunctionCall&) = delete;
        OnFunctionCall& operator=(const OnFunctionCall&) = delete;

    private:
        const Settings* m_settings;
    };

    Settings() : silent(false), depth(0) {}

    unsigned GetMaxDepth() const { return 100; }

    // Failing statements are not reported when set.
    bool silent;
    // Calls under way with this record; only the guard changes it.
    mutable uint32_t depth;
};

} // namespace script
