#pragma once

namespace util
{

// Sets a flag for its lifetime and clears it at the end, also when an exception passes: the
// mark of a pass under way that must not stay set after it.
class ScopedFlag
{
public:
    explicit ScopedFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~ScopedFlag() { m_flag = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& m_flag;
};

} // namespace util
