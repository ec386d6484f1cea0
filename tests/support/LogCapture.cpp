/*
 * Collects log messages through the logger's tap. The constructor registers the object's own
 * address as context, which Record casts back to append to m_entries in order of arrival; the
 * queries filter that list.
 */
#include "support/LogCapture.h"

#include <algorithm>

namespace testsupport
{

LogCapture::LogCapture()
{
    logging::SetLogTap(&LogCapture::Record, this);
}

LogCapture::~LogCapture()
{
    // Clears the tap instead of restoring an earlier one, so captures should not be nested.
    logging::SetLogTap(nullptr, nullptr);
}

util::StringList LogCapture::Texts() const
{
    util::StringList texts;
    for (const Entry& entry : m_entries)
        texts.push_back(entry.text);
    return texts;
}

util::StringList LogCapture::Texts(std::initializer_list<logging::LogLevel> levels) const
{
    util::StringList texts;
    for (const Entry& entry : m_entries)
        if (std::find(levels.begin(), levels.end(), entry.level) != levels.end())
            texts.push_back(entry.text);
    return texts;
}

bool LogCapture::Contains(const util::String& text) const
{
    // Matches a whole text, not a part of one.
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry& entry) { return entry.text == text; });
}

void LogCapture::Record(void* context, logging::LogLevel level, const util::String& text)
{
    static_cast<LogCapture*>(context)->m_entries.push_back({level, text});
}

} // namespace testsupport
