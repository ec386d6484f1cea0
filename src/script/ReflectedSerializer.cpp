/*
 * Holds an object's state in two tables, one of values and one of expressions, and turns it into
 * script in two ways. ToCodeBlock and ToFunctionCall build expression trees, while AppendBlockCode
 * and AppendCallCode write the same content straight to a string. Both ways take the values first,
 * so a change to one has to be made in the other. SerializeAttributes fills the value table from
 * an object's members, and DeserializeAttributes puts such a table back into them.
 */
#include "script/ReflectedSerializer.h"

#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "util/Profiler2.h"

namespace script
{

ReflectedSerializer::ReflectedSerializer() = default;

// A value may be a function that its own call scope holds (a nested block of a record): it
// is let go as a variable lets go of its value, so the cycle goes with the record.
ReflectedSerializer::~ReflectedSerializer()
{
    for (auto& entry : m_values)
        ReleaseIteratively(entry.second);
}

void ReflectedSerializer::SetObject(const util::String& name, const ObjectPtr& value)
{
    m_values.insert(name, value);
}

void ReflectedSerializer::Set(const util::String& name, const math::Vec2& value)
{
    SetObject(name, ToObject(value));
}

void ReflectedSerializer::Set(const util::String& name, const util::String& value)
{
    SetObject(name, ToObject(value));
}

void ReflectedSerializer::Set(const util::String& name, const std::vector<util::StringList>& value)
{
    SetObject(name, ToObject(value));
}

void ReflectedSerializer::SetExpression(const util::String& name, const ExpressionPtr& expression)
{
    m_expressions.insert(name, expression);
}

ObjectPtr ReflectedSerializer::GetObject(const util::String& name) const
{
    const ValueMap::const_iterator it = m_values.find(name);
    if (it == m_values.end())
        THROW(BadDataException, "Failed to find attribute \"" + name + "\"");
    return it->second;
}

// Looks at the values alone, as GetObject does: a name stored with SetExpression is not found.
bool ReflectedSerializer::Has(const util::String& name) const
{
    return m_values.find(name) != m_values.end();
}

ExpressionPtr ReflectedSerializer::ToCodeBlock() const
{
    const CodeBlockPtr body(new CodeBlock());
    for (const ValueMap::Entry& entry : m_values)
    {
        // A value that gives no expression is left out together with its name. The pointer is used
        // unchecked, so a null value must not be stored.
        const ExpressionPtr value = entry.second->ToExpression();
        if (value)
            body->AddStatement(ExpressionPtr(new Assignment(
                IdentifierPtr(new Identifier(ExpressionPtr(), entry.first)), value)));
    }
    for (const ExpressionMap::Entry& entry : m_expressions)
        body->AddStatement(ExpressionPtr(new Assignment(
            IdentifierPtr(new Identifier(ExpressionPtr(), entry.first)), entry.second)));
    return ExpressionPtr(new FunctionDeclaration(util::StringList(), body));
}

// The head is parsed in a scope of its own: it names the creator and holds no operators.
ExpressionPtr ReflectedSerializer::ToFunctionCall(const util::String& function) const
{
    CodeBlockPtr head;
    try
    {
        const ReflectedPtr scope(new Reflected("ROOT_SCOPE", util::WeakPtr<ClassObject>()));
        head = Parser::GetInstance()->ParseOrThrow(Tokenizer::Tokenize(function), scope);
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, WHERE);
    }
    const CodeBlockPtr tail(new CodeBlock());
    // The tail holds a single statement, the block as a function literal; the assignments are not
    // laid directly into it.
    tail->AddStatement(ToCodeBlock());
    return ExpressionPtr(new FunctionCall(head, tail));
}

namespace
{

// "name = value"; a value whose tree is null gives nothing.
void AppendValueEntry(util::String& code, const util::String& name, const ObjectPtr& value)
{
    const size_t start = code.size();
    code += name;
    code += " = ";
    if (value->AppendPlainCode(code))
        return;
    // The name, and whatever AppendPlainCode may have written before giving up, has to go, since
    // AppendStatementCode writes the whole assignment again. With a null tree the text ends where
    // it began.
    code.resize(start);
    const ExpressionPtr tree = value->ToExpression();
    if (tree)
        AppendStatementCode(code, ExpressionPtr(new Assignment(
                                      IdentifierPtr(new Identifier(ExpressionPtr(), name)), tree)));
}

} // namespace

// Framed and joined as the literal of ToCodeBlock writes its body.
void ReflectedSerializer::AppendBlockCode(util::String& code) const
{
    code += '{';
    const size_t body = code.size();
    const util::String separator = ";\n";
    ItemJoiner joiner(code, separator);
    for (const ValueMap::Entry& entry : m_values)
    {
        // EndItem is told where the item began, which is still the end of the text when the value
        // gave nothing.
        const size_t start = code.size();
        AppendValueEntry(code, entry.first, entry.second);
        joiner.EndItem(start);
    }
    for (const ExpressionMap::Entry& entry : m_expressions)
    {
        const size_t start = code.size();
        AppendStatementCode(
            code, ExpressionPtr(new Assignment(
                      IdentifierPtr(new Identifier(ExpressionPtr(), entry.first)), entry.second)));
        joiner.EndItem(start);
    }
    joiner.Finish();
    FrameBody(code, body);
    code += '}';
}

void ReflectedSerializer::AppendCallCode(util::String& code, const util::String& function) const
{
    code += function;
    code += ' ';
    AppendBlockCode(code);
}

namespace SerializeTo
{

void SerializeAttributes(ReflectedSerializer& serializer, const Reflected& object)
{
    PROFILE2_SECTION("SerializeTo::SerializeAttributes");
    for (const ClassObject::VariableMap::Entry& entry : object.GetVariableMap())
    {
        const Variable& var = *entry.second;
        // Can be left out because DeserializeAttributes resets a missing member to its default:
        // with a default of 1, a value of 1 is not stored and comes back as 1, while a 2 is stored
        // and set.
        if (var.IsDefault())
            continue;
        serializer.SetObject(var.GetName(), var.GetValue());
    }
}

} // namespace SerializeTo

void DeserializeAttributes(const ReflectedSerializer& serializer, Reflected& object)
{
    // The object's members lead, not the table: a stored name without a member is ignored, and no
    // member is created for it.
    for (const VariablePtr& var : object.GetVariables())
    {
        const ReflectedSerializer::ValueMap::const_iterator it =
            serializer.GetValues().find(var->GetName());
        if (it == serializer.GetValues().end())
        {
            // A missing member without a default keeps its present value.
            if (var->HasDefaultValue())
                var->ResetToDefault();
            continue;
        }
        // SerializeAttributes does not leave constants out for being constant, so the table may
        // hold entries for them; they are passed over here.
        if (!var->IsConstant())
            var->SetValue(it->second);
    }
}

} // namespace script
