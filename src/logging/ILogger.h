#pragma once

#include "util/Pointee.h"
#include "util/String.h"

namespace logging
{

// A log sink: takes the texts whose level shares a bit with its mask.
class ILogger : public util::Pointee
{
public:
    explicit ILogger(int mask) : m_mask(mask) {}
    ~ILogger() override = default;

    virtual void Log(const util::String& text) = 0;

    int GetMask() const { return m_mask; }

private:
    int m_mask;
};

} // namespace logging
