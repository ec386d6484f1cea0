#pragma once

#include "util/Pointee.h"
#include "util/String.h"

#include <cstddef>

namespace app
{

// An undoable step, named by the language key the undo controls show.
class Action : public util::Pointee
{
public:
    explicit Action(const util::String& name) : m_name(name) {}
    ~Action() override = default;

    virtual void Do() = 0;
    virtual void Undo() = 0;
    virtual void Redo() { Do(); }

    const util::String& GetName() const { return m_name; }
    // Roughly what the step holds, in bytes: the undo service keeps its history under a
    // budget by it.
    virtual size_t GetByteSize() const { return sizeof(Action) + m_name.size(); }

private:
    util::String m_name;
};

using ActionPtr = util::SharedPtr<Action>;

} // namespace app
