/*
 * Turns key chords into calls of script functions and writes those bindings back as script. Bind
 * reads the text into a chord, checks the function, then attaches a callback to the chord and
 * stores both in one table. When the chord turns on, OnCombination looks the function up again, so
 * the table alone decides what runs. BindingCalls walks the same table to build the calls that
 * ToExpression and ToCodeBlock return.
 */
#include "script/KeyBinder.h"

#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/ValueConversions.h"

namespace script
{

namespace
{

// Bindings outlive the scene that would make them, in the saved configuration.
bool RefusedInSceneCode(const char* command)
{
    if (!Parser::GetInstance()->IsRunningSceneCode())
        return false;
    logging::Log(logging::LOG_WARNING, util::String("Keys.") + command + " refused in scene code");
    return true;
}

// Makes a new chord from the text at each call and throws instead of returning null, so callers
// use the result unchecked.
KeyCombinationPtr ReadCombination(const ObjectPtr& combination)
{
    const util::String text = ObjectToValue<util::String>(combination);
    const KeyCombinationPtr chord = KeyCombination::Read(text);
    if (!chord)
        THROW(ScriptException, "Key combinations need the input service, which is not running");
    return chord;
}

AbstractFunctionPtr CheckBoundFunction(const ObjectPtr& function)
{
    const AbstractFunctionPtr callable = util::SharedPtrDynamicCast<AbstractFunction>(function);
    if (!callable || callable->GetArgCount() != 0)
        THROW(ScriptException, "The second argument should be a function taking no arguments");
    // Saved as a call without it, the binding would fail at every later start.
    if (!callable->ToExpression())
        THROW(ScriptException, "A built-in command cannot be saved with its binding; write it "
                               "as a function literal, such as {System.exit}");
    return callable;
}

util::String Quoted(const KeyCombination& combination)
{
    return "Button combination \"" + combination.ToString() + "\"";
}

} // namespace

KeyBinder::KeyBinder() : Reflected("Keys", util::WeakPtr<ClassObject>())
{
    AddVoidCmd2("bind", [this](const ObjectPtr& combination, const ObjectPtr& function,
                               const Settings&) { Bind(combination, function); });
    AddVoidCmd1("unbind",
                [this](const ObjectPtr& combination, const Settings&) { Unbind(combination); });
}

KeyBinder::~KeyBinder() = default;

void KeyBinder::Bind(const ObjectPtr& combination, const ObjectPtr& function)
{
    if (RefusedInSceneCode("bind"))
        return;
    const KeyCombinationPtr chord = ReadCombination(combination);
    if (!chord->HasKeys())
        THROW(ScriptException, "Bad button");
    const AbstractFunctionPtr callable = CheckBoundFunction(function);
    // The table is touched only once both arguments have passed, so a failing call leaves an
    // earlier binding as it was.
    const BindingMap::iterator it = m_bindings.find(chord);
    if (it != m_bindings.end())
    {
        // The stored chord already has its callback, which looks the function up when it fires, so
        // only the value changes and the chord just read is dropped.
        it->second = callable;
        return;
    }
    // The callback is given a copy: holding the chord that holds it would make a cycle, and the
    // chord would outlive its removal in Unbind.
    chord->AddCallback(util::MakeCallback(&KeyBinder::OnCombination, this, chord->CopyName()));
    m_bindings.insert(chord, callable);
}

void KeyBinder::Unbind(const ObjectPtr& combination)
{
    if (RefusedInSceneCode("unbind"))
        return;
    // The chord read here serves only as a key: equality goes by keys and toggle flag, so it finds
    // an entry whose keys were written in another order.
    m_bindings.erase(ReadCombination(combination));
}

// The function may unbind or rebind its own combination, or bind others and so move the
// table's entries: the chord and the function are held until it returns.
void KeyBinder::OnCombination(const KeyCombinationPtr& name)
{
    const BindingMap::iterator it = m_bindings.find(name);
    if (it == m_bindings.end())
    {
        logging::Log(logging::LOG_ERROR, Quoted(*name) + " failed to execute its command.");
        return;
    }
    const KeyCombinationPtr chord = it->first;
    const AbstractFunctionPtr function = it->second;
    // A failing function ends here as a log line, so nothing derived from std::exception reaches
    // whoever fired the callback.
    try
    {
        function->Call(ObjectList(), Settings());
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_ERROR, Quoted(*name) + " bound to bad command: " + e.what());
    }
}

CodeBlockPtr KeyBinder::BindingCalls() const
{
    const CodeBlockPtr calls(new CodeBlock());
    for (const BindingMap::Entry& binding : m_bindings)
    {
        const CodeBlockPtr args(new Block());
        args->AddStatement(Value<std::string>(binding.first->ToString()).ToExpression());
        if (const ExpressionPtr function = binding.second->ToExpression())
            args->AddStatement(function);
        // Built from the inside out: Keys has no parent expression and bind has Keys as its
        // parent, which reads as Keys.bind.
        const ExpressionPtr head(
            new Identifier(ExpressionPtr(new Identifier(ExpressionPtr(), "Keys")), "bind"));
        calls->AddStatement(ExpressionPtr(new FunctionCall(head, args)));
    }
    return calls;
}

ExpressionPtr KeyBinder::ToExpression() const
{
    return BindingCalls();
}

CodeBlockPtr KeyBinder::ToCodeBlock() const
{
    const CodeBlockPtr calls = BindingCalls();
    return calls->GetStatements().empty() ? CodeBlockPtr() : calls;
}

bool KeyBinder::AppendStatements(util::String& code) const
{
    return AppendTreeStatements(code);
}

} // namespace script
