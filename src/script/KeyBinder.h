#pragma once

#include "script/Reflected.h"

namespace script
{

// The reflected object "Keys" of the root scope, which holds the key bindings. Until the
// input layer can watch key chords it has no bindings and no commands.
class KeyBinder : public Reflected
{
public:
    KeyBinder();
    ~KeyBinder() override;

    // One statement per binding; an empty block, never null.
    ExpressionPtr ToExpression() const override;
};

using KeyBinderPtr = util::SharedPtr<KeyBinder>;

} // namespace script
