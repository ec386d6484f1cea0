#pragma once

#include "gui/components/TextField.h"
#include "script/Variable.h"

#include <vector>

namespace app
{

// A one-line field for script code: Tab completes the name before the caret from the root
// scope, as the console does.
class CodeWriter : public gui::TextField
{
public:
    CodeWriter();
    ~CodeWriter() override;

    // Completes the dotted name that ends at the later end of the selection and leaves a
    // caret after it; nothing while the box is not editing.
    void CompleteAtCaret();
};

// Runs its text in each of its scopes, in order, on Enter and when an edit of new text ends.
class CommandBox : public CodeWriter
{
public:
    explicit CommandBox(const std::vector<script::ReflectedPtr>& scopes);
    ~CommandBox() override;

    void Execute();

private:
    void OnEditEnd();

    std::vector<script::ReflectedPtr> m_scopes;
    util::CallbackPtr m_editEnd;
    // The text of the latest run; an edit that ends on it runs nothing again.
    util::String m_lastRun;
    bool m_hasRun;
};

// Shows the common value of its variables as script code while not edited; Enter evaluates
// the text in each variable's owner and assigns the result.
class VariableCoder : public CodeWriter
{
public:
    explicit VariableCoder(const std::vector<script::VariablePtr>& variables);
    ~VariableCoder() override;

    static util::String VarToCode(const script::VariablePtr& var);

    // The common code, or the text left as it is and drawn inverted when the values differ.
    void Refresh();
    // Inverted when some variable failed to take the text.
    void Apply();
    void Update(math::real dt) override;

private:
    // Whether the variable took the text (or was skipped); one that did not keeps its value.
    static bool ApplyTo(script::Variable& var, const util::String& code);

    std::vector<script::VariablePtr> m_variables;
};

} // namespace app
