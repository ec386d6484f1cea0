/*
 * Puts statements either into a block as trees or onto a string as code, so that a writer can work
 * against one interface. The text form is complete only after Finish.
 */
#include "app/files/StatementSink.h"

#include "script/ReflectedSerializer.h"
#include "util/Assert.h"

namespace app
{

namespace
{
const util::String kStatementSeparator = ";\n";
}

StatementSink::~StatementSink() = default;

StatementTrees::StatementTrees(const script::CodeBlockPtr& block) : m_block(block)
{
    // A null block stops here and not at the first statement.
    CODE_ASSERT(m_block);
}

void StatementTrees::AddCall(const util::String& head, const script::ReflectedSerializer& table)
{
    m_block->AddStatement(table.ToFunctionCall(head));
}

void StatementTrees::Add(const script::ExpressionPtr& statement)
{
    m_block->AddStatement(statement);
}

StatementText::StatementText(util::String& text) : m_text(text), m_joiner(text, kStatementSeparator)
{
}

void StatementText::AddCall(const util::String& head, const script::ReflectedSerializer& table)
{
    // Taken before the append, since EndItem is told where the new item begins.
    const size_t start = m_text.size();
    table.AppendCallCode(m_text, head);
    m_joiner.EndItem(start);
}

void StatementText::Add(const script::ExpressionPtr& statement)
{
    const size_t start = m_text.size();
    script::AppendStatementCode(m_text, statement);
    m_joiner.EndItem(start);
}

void StatementText::Finish()
{
    m_joiner.Finish();
}

} // namespace app
