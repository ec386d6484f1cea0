#include "app/widgets/CodeWriter.h"

#include "logging/Log.h"
#include "script/ClassObject.h"
#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "util/Assert.h"
#include "util/Profiler.h"

#include <algorithm>

namespace app
{

// ---- CodeWriter ----

// The box's key handler takes Tab ahead of the components while the box edits, so the
// completion is one of its Tab callbacks rather than a key handler of the box's own.
CodeWriter::CodeWriter() : gui::TextField("")
{
    m_keys->m_tabCallbacks.Add(util::MakeCallback(&CodeWriter::CompleteAtCaret, this));
}

CodeWriter::~CodeWriter() = default;

void CodeWriter::CompleteAtCaret()
{
    if (!IsEditing())
        return;
    gui::Text& text = *m_text;
    text.ClampCursorPos();
    const gui::Text::Position at = std::max(text.m_anchor, text.m_cursor);
    const util::String& line = text.m_lines.at(at.line).GetText();
    util::String prefix = line.substr(0, at.column);
    const util::String suffix = line.substr(at.column);
    script::Parser::GetInstance()->Complete(prefix);
    text.SetLine(at.line, prefix + suffix);
    text.SetCursorPos(gui::Text::Position{at.line, uint32_t(prefix.size())});
}

// ---- CommandBox ----

CommandBox::CommandBox(const std::vector<script::ReflectedPtr>& scopes)
    : m_scopes(scopes), m_editEnd(util::MakeCallback(&CommandBox::OnEditEnd, this)), m_hasRun(false)
{
    AddEnterCallback(util::MakeCallback(&CommandBox::Execute, this));
    m_editEndCallbacks.Add(m_editEnd);
}

// The text box ends the edit as it dies, after the scopes are gone: nothing may run then.
CommandBox::~CommandBox()
{
    m_editEndCallbacks.Remove(m_editEnd);
}

// The code may close the window that holds the box: the box lives until every scope ran.
void CommandBox::Execute()
{
    const util::WeakPtr<CommandBox> self(this);
    const util::LockPtr<CommandBox> hold(self);
    script::Parser& parser = *script::Parser::GetInstance();
    m_lastRun = GetText();
    m_hasRun = true;
    for (const script::ReflectedPtr& scope : m_scopes)
        parser.ExecuteCode(GetText(), scope);
}

// Enter has run the text already; leaving the box runs it only when it was edited since.
void CommandBox::OnEditEnd()
{
    if (!m_hasRun || GetText() != m_lastRun)
        Execute();
}

// ---- VariableCoder ----

VariableCoder::VariableCoder(const std::vector<script::VariablePtr>& variables)
    : m_variables(variables)
{
    Refresh();
    AddEnterCallback(util::MakeCallback(&VariableCoder::Apply, this));
}

VariableCoder::~VariableCoder() = default;

util::String VariableCoder::VarToCode(const script::VariablePtr& var)
{
    CODE_ASSERT(var);
    const script::ObjectPtr& obj = var->GetValue();
    CODE_ASSERT(obj);
    if (dynamic_cast<const script::AbstractIntrinsic*>(obj.Get()))
        return "intrinsic";
    // A value nested too deeply to write has no script form either: the frame goes on.
    try
    {
        const script::ExpressionPtr tree = obj->ToExpression();
        if (!tree)
            return "Bad";
        return tree->ToCode();
    }
    catch (const std::exception& e)
    {
        util::ReportSwallowed(e, WHERE);
        return "Bad";
    }
}

void VariableCoder::Refresh()
{
    if (m_variables.empty())
    {
        SetInverted(false);
        SetText("");
        return;
    }
    const util::String code = VarToCode(m_variables.front());
    for (size_t i = 1; i < m_variables.size(); ++i)
        if (VarToCode(m_variables[i]) != code)
        {
            SetInverted(true);
            return;
        }
    SetInverted(false);
    SetText(code);
}

// The parse comes first: running text that does not parse gives an error value, not null.
bool VariableCoder::ApplyTo(script::Variable& var, const util::String& code)
{
    const util::LockPtr<script::ClassObject> owner(var.GetOwner());
    auto* scopeObject = dynamic_cast<script::Reflected*>(owner.Get());
    if (!scopeObject)
        return true;
    const script::ReflectedPtr scope(scopeObject);
    script::Parser& parser = *script::Parser::GetInstance();
    const script::CodeBlockPtr parsed = parser.Parse(code, scope);
    if (!parsed)
    {
        logging::Log(logging::LOG_ERROR, "Your code doesn't compile!");
        return false;
    }
    const script::ObjectPtr result = parser.Execute(parsed, scope);
    // The parser has reported the failure; the old value is worth more than the error.
    if (!result || dynamic_cast<const script::ErrorObject*>(result.Get()))
        return false;
    var.SetValue(result);
    return true;
}

void VariableCoder::Apply()
{
    const util::String code = GetText();
    bool failed = false;
    for (const script::VariablePtr& var : m_variables)
        if (!ApplyTo(*var, code))
            failed = true;
    SetInverted(failed);
}

void VariableCoder::Update(math::real dt)
{
    CodeWriter::Update(dt);
    const util::ProfileScope profile("CodeWriter::Update");
    if (!IsEditing())
        Refresh();
}

} // namespace app
