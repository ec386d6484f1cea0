#pragma once

#include "script/KeyCombination.h"
#include "script/Reflected.h"

namespace script
{

// The reflected object "Keys" of the root scope: script functions bound to key combinations,
// run each time their combination turns on, and written back as calls of its "bind".
class KeyBinder : public Reflected
{
public:
    using BindingMap = util::HashMap_Closed<KeyCombinationPtr, AbstractFunctionPtr,
                                            KeyCombination::Hasher, KeyCombination::Equal>;

    KeyBinder();
    ~KeyBinder() override;

    // "bind": the combination's text and a function of no arguments; an equal combination
    // that is bound already keeps its entry and takes the new function.
    void Bind(const ObjectPtr& combination, const ObjectPtr& function);
    // "unbind": nothing happens for a combination that is not bound.
    void Unbind(const ObjectPtr& combination);
    // The callback of every binding, given the copy that names its combination.
    void OnCombination(const KeyCombinationPtr& name);

    const BindingMap& GetBindings() const { return m_bindings; }

    // One "Keys.bind" call per binding, in table order; an empty block, never null.
    ExpressionPtr ToExpression() const override;
    // The same calls as the binder's members; null without bindings.
    CodeBlockPtr ToCodeBlock() const override;
    bool AppendStatements(util::String& code) const override;

private:
    CodeBlockPtr BindingCalls() const;

    BindingMap m_bindings;
};

using KeyBinderPtr = util::SharedPtr<KeyBinder>;

} // namespace script
