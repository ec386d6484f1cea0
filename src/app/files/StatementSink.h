#pragma once

#include "script/Expressions.h"
#include "util/String.h"

namespace script
{
class ReflectedSerializer;
}

namespace app
{

// Where the writers put the statements of a scene or Vexolet text, in order: as trees into a
// block (what the snapshots run and the printer's form), or as the block's text at once.
class StatementSink
{
public:
    virtual ~StatementSink();
    // "head {...}" of the table's entries; the head as its code reads ("Scene.addBox").
    virtual void AddCall(const util::String& head, const script::ReflectedSerializer& table) = 0;
    virtual void Add(const script::ExpressionPtr& statement) = 0;
};

class StatementTrees : public StatementSink
{
public:
    explicit StatementTrees(const script::CodeBlockPtr& block);
    void AddCall(const util::String& head, const script::ReflectedSerializer& table) override;
    void Add(const script::ExpressionPtr& statement) override;

private:
    script::CodeBlockPtr m_block;
};

// The text that the block of the same statements gives with JoinStatements, appended to a
// text; Finish ends it.
class StatementText : public StatementSink
{
public:
    explicit StatementText(util::String& text);
    void AddCall(const util::String& head, const script::ReflectedSerializer& table) override;
    void Add(const script::ExpressionPtr& statement) override;
    // No separator after the last statement.
    void Finish();

private:
    util::String& m_text;
    script::ItemJoiner m_joiner;
};

} // namespace app
