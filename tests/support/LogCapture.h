#pragma once

#include "logging/Log.h"

#include <initializer_list>
#include <vector>

namespace testsupport
{

// Records every logging::Log call (level and the caller's own text) while it lives.
class LogCapture
{
public:
    struct Entry
    {
        logging::LogLevel level;
        util::String text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Entry>& Entries() const { return m_entries; }
    util::StringList Texts() const;
    // The texts logged at exactly one of the levels, in order.
    util::StringList Texts(std::initializer_list<logging::LogLevel> levels) const;
    bool Contains(const util::String& text) const;
    void Clear() { m_entries.clear(); }

private:
    static void Record(void* context, logging::LogLevel level, const util::String& text);

    std::vector<Entry> m_entries;
};

} // namespace testsupport
