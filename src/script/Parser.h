#pragma once

#include "script/Expressions.h"
#include "script/Tokenizer.h"

namespace script
{

bool IsClosingBracket(const Token& token);
bool IsExpressionEnd(const Token& token);
bool IsFunctionLiteralStart(TokenIt it, TokenIt end);
bool IsKeyword(const ExpressionPtr& item, const util::String& keyword);

void ParserAssert(bool condition, const util::String& message);
void ParserAssert(const Token& token, bool condition, const util::String& message);
void ParserAssert(TokenPos line, bool condition, const util::String& message);

// The script grammar: turns tokens into a syntax tree, splitting expressions at the infix
// operators of the scope being parsed.
class Parser
{
public:
    // Refused beyond this depth of brackets, bindings and operator splits, so that deeply
    // nested text cannot exhaust the native stack while parsing, evaluating or printing.
    static const int s_maxNesting = 1000;

    Parser();
    virtual ~Parser();

    CodeBlockPtr Parse(const TokenList& tokens, const ReflectedPtr& scope);
    CodeBlockPtr ParseCodeBlock(const ReflectedPtr& scope, TokenIt& it);
    // An expression, or an infix declaration when the statement begins with "infix".
    ExpressionPtr ParseStatement(const ReflectedPtr& scope, TokenIt& it);
    ExpressionPtr ParseExpression(const ReflectedPtr& scope, TokenIt& it);
    ExpressionPtr ParseExpression(TokenPos position, const ReflectedPtr& scope, ExpressionIt first,
                                  ExpressionIt last);
    ExpressionPtr ParseInfixDeclaration(const ReflectedPtr& scope, TokenIt& it);
    ExpressionList ParseExpressionList(const ReflectedPtr& scope, TokenIt& it);
    ExpressionPtr ParseList(const ReflectedPtr& scope, TokenIt& it);
    ExpressionPtr ParseBlock(const ReflectedPtr& scope, TokenIt& it);
    ExpressionPtr ParseFunctionLiteral(const ReflectedPtr& scope, TokenIt& it);
    void Expect(TokenIt& it, const util::String& text);

    static ExpressionIt FindKeyword(ExpressionIt first, ExpressionIt last,
                                    const util::String& keyword);
    static ExpressionIt FindKeywordBackward(ExpressionIt first, ExpressionIt last,
                                            const util::String& keyword);

private:
    class NestingGuard;

    ExpressionPtr ReadItem(const ReflectedPtr& scope, TokenIt& it);
    void ApplyMemberAccess(ExpressionList& items, TokenIt& it);
    ExpressionPtr ParseBinding(const ReflectedPtr& scope, TokenIt& it, ExpressionList& items);
    ExpressionPtr SplitForward(TokenPos position, const ReflectedPtr& scope, const InfixPtr& infix,
                               ExpressionIt first, ExpressionIt last);
    ExpressionPtr SplitBackward(TokenPos position, const ReflectedPtr& scope,
                                const InfixPtr& infix, ExpressionIt first, ExpressionIt last);
    ExpressionPtr ResolveOperand(TokenPos position, const ReflectedPtr& scope,
                                 const InfixPtr& infix, ExpressionIt first, ExpressionIt last);
    void CheckNesting(TokenPos position, size_t extra) const;

    TokenIt m_end;
    int m_nesting;
};

} // namespace script
