#pragma once

#include "support/LogCapture.h"
#include "util/LexCast.h"

#include <algorithm>

namespace testsupport
{

inline bool HasLogStartingWith(const LogCapture& capture, const util::String& prefix)
{
    const util::StringList texts = capture.Texts();
    return std::any_of(texts.begin(), texts.end(),
                       [&](const util::String& text) { return util::StartsWith(text, prefix); });
}

} // namespace testsupport
