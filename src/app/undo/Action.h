#pragma once

#include "util/Pointee.h"
#include "util/String.h"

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

private:
    util::String m_name;
};

using ActionPtr = util::SharedPtr<Action>;

} // namespace app
