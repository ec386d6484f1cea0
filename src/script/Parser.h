#pragma once

#include "script/Expressions.h"
#include "script/LiteralPool.h"
#include "script/Tokenizer.h"
#include "util/Singleton.h"

#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace script
{

bool IsClosingBracket(const Token& token);
bool IsExpressionEnd(const Token& token);
bool IsKeyword(const ExpressionPtr& item, const util::String& keyword);

void ParserAssert(bool condition, const util::String& message);
void ParserAssert(const Token& token, bool condition, const util::String& message);
void ParserAssert(TokenPos line, bool condition, const util::String& message);

class KeyBinder;

// The one service that parses and runs script text: the root scope "[ROOT]" where published
// objects, the built-ins and "Keys" live, the parse-only scope "ROOT_SCOPE", the error output
// and the settings of every run. Its grammar turns tokens into a syntax tree, splitting
// expressions at the infix operators of the scope being parsed.
class Parser : public util::Pointee, public util::Singleton<Parser>
{
public:
    using ErrorOutput = std::function<void(const util::String&)>;

    // Refused beyond this depth of brackets, bindings and operator splits, so that deeply
    // nested text cannot exhaust the native stack while parsing, evaluating or printing.
    static const int s_maxNesting = int(Settings::s_maxNesting);

    Parser();
    ~Parser() override;

    const ReflectedPtr& GetRootScope() const { return m_rootScope; }
    const ReflectedPtr& GetParseScope() const { return m_parseScope; }
    const Settings& GetSettings() const { return m_settings; }
    // The console puts its own output in place of the log warning.
    void SetErrorOutput(const ErrorOutput& output) { m_errorOutput = output; }

    // Into the parse scope, then into the root scope.
    void AddInfix(const InfixPtr& infix);

    // A failed tokenization or parse goes to the error output and gives null.
    CodeBlockPtr Parse(const TokenList& tokens, const ReflectedPtr& scope);
    CodeBlockPtr Parse(const util::String& text, const ReflectedPtr& scope);
    // The same, the error reported with source + ": " (nothing for an empty source) and the
    // line in front of its message.
    CodeBlockPtr Parse(const util::String& text, const ReflectedPtr& scope,
                       const util::String& source);
    CodeBlockPtr Parse(const TokenList& tokens);
    CodeBlockPtr Parse(const util::String& text);

    // A failed evaluation goes to the error output and gives an error value; a successful one
    // is followed by Update. A null expression gives null; text that does not parse gives an
    // error value.
    ObjectPtr Execute(const ExpressionPtr& expression, const ReflectedPtr& scope);
    ObjectPtr Execute(const ExpressionPtr& expression);
    ObjectPtr ExecuteTokens(const TokenList& tokens, const ReflectedPtr& scope);
    ObjectPtr ExecuteTokens(const TokenList& tokens);
    ObjectPtr ExecuteCode(const util::String& text, const ReflectedPtr& scope);
    ObjectPtr ExecuteCode(const util::String& text);
    // The result's text, or "" for null and the non-values.
    util::String ExecuteToString(const util::String& text, const ReflectedPtr& scope);
    util::String ExecuteToString(const util::String& text);
    // A syntax error reported with its source and line, as Parse with a source does.
    util::String ExecuteToString(const util::String& text, const ReflectedPtr& scope,
                                 const util::String& source);

    // A file that does not parse runs not at all; it is kept as path + ".broken" and the
    // error names the file, the line and the reason.
    void LoadConfig(const std::string& path);
    void SaveConfig(const std::string& path);
    util::String RootScopeToCode() const;
    // The per-frame refresh of bound attributes and polled objects.
    void Update();

    // Runs the program of a scene file in the root scope as scene code (script/SceneCode.h):
    // what it leaves behind keeps the mark, and each top-level statement has its own budget.
    ObjectPtr ExecuteSceneCode(const util::String& text, const util::String& sceneName);
    // The same program parsed, to run later through Execute; null, with the syntax error
    // reported after the source (the file) and the line, when it does not parse.
    CodeBlockPtr ParseSceneCode(const util::String& text, const util::String& sceneName,
                                const util::String& source);
    // The same, a text that does not tokenize or parse thrown instead of reported, its message
    // naming the line.
    CodeBlockPtr ParseSceneCodeOrThrow(const util::String& text, const util::String& sceneName);
    // Scenes come from other people, so commands that run files refuse while this is set.
    bool IsRunningSceneCode() const { return SceneCode::IsRunning(); }

    // Completes the name at the end of the text in place, as far as the members it may
    // name agree, and returns those members (sorted by byte) when more than one remains.
    util::StringList Complete(util::String& text);
    util::StringList Complete(util::String& text, const ClassObjectPtr& scope);

    // The grammar alone: a parse error is thrown, not reported.
    CodeBlockPtr ParseOrThrow(const TokenList& tokens, const ReflectedPtr& scope);
    // The message of the error that stopped the latest tokenization or parse, with "line " + N +
    // ": " in front where the message does not name its line itself.
    util::String Locate(const std::exception& error) const;
    CodeBlockPtr ParseCodeBlock(const ReflectedPtr& scope, TokenIt& it);
    // An expression, or an infix declaration when the statement begins with "infix".
    ExpressionPtr ParseStatement(const ReflectedPtr& scope, TokenIt& it);
    ExpressionPtr ParseExpression(const ReflectedPtr& scope, TokenIt& it);
    ExpressionPtr ParseExpression(TokenPos position, const ReflectedPtr& scope, ExpressionIt first,
                                  ExpressionIt last);
    ExpressionPtr ParseInfixDeclaration(const ReflectedPtr& scope, TokenIt& it);
    // Appends the expressions to the list.
    void ParseExpressionList(const ReflectedPtr& scope, TokenIt& it, CodeBlock& list);
    ExpressionPtr ParseList(const ReflectedPtr& scope, TokenIt& it);
    ExpressionPtr ParseBlock(const ReflectedPtr& scope, TokenIt& it);
    ExpressionPtr ParseFunctionLiteral(const ReflectedPtr& scope, TokenIt& it);
    void Expect(TokenIt& it, const char* text);

    static ExpressionIt FindKeyword(ExpressionIt first, ExpressionIt last,
                                    const util::String& keyword);
    static ExpressionIt FindKeywordBackward(ExpressionIt first, ExpressionIt last,
                                            const util::String& keyword);

private:
    class NestingGuard;
    class ItemsFrame;

    ObjectPtr ExecuteParsed(const CodeBlockPtr& code, const ReflectedPtr& scope);
    CodeBlockPtr ParseReporting(const TokenList& tokens, const ReflectedPtr& scope,
                                const util::String* source);
    CodeBlockPtr ParseReporting(const util::String& text, const ReflectedPtr& scope,
                                const util::String* source);
    util::String ErrorText(const char* stage, const std::exception& error,
                           const util::String* source) const;
    util::String ResultText(const ObjectPtr& result);
    CodeBlockPtr ParseConfig(const util::String& path, const util::String& text);
    void AppendRootScopeCode(util::String& text) const;
    // From the first "(" of the text on.
    void FindMatchingParentheses(TokenIt first);
    bool IsFunctionLiteralStart(TokenIt it);
    ExpressionPtr ReadItem(const ReflectedPtr& scope, TokenIt& it);
    // A literal that shares its value with the equal ones of the text.
    template <class T> ExpressionPtr SharedLiteral(util::SharedPtr<Literal<T>> literal);
    void ApplyMemberAccess(const ItemsFrame& items, TokenIt& it);
    ExpressionPtr ParseBinding(const ReflectedPtr& scope, TokenIt& it, const ItemsFrame& items);
    ExpressionPtr SplitForward(TokenPos position, const ReflectedPtr& scope, const InfixPtr& infix,
                               ExpressionIt first, ExpressionIt last);
    ExpressionPtr SplitBackward(TokenPos position, const ReflectedPtr& scope, const InfixPtr& infix,
                                ExpressionIt first, ExpressionIt last);
    ExpressionPtr ResolveOperand(TokenPos position, const ReflectedPtr& scope,
                                 const InfixPtr& infix, ExpressionIt first, ExpressionIt last);
    void CheckNesting(TokenPos position, size_t extra) const;
    TokenPos EndLine() const;
    [[noreturn]] void Fail(TokenPos line, const util::String& message);
    void ReportError(const util::String& text) const;
    util::StringList CompletePath(util::String& word, const ClassObjectPtr& scope);
    ClassObjectPtr FindMember(const ClassObjectPtr& scope, util::String& name,
                              const Settings& settings);
    util::StringList ListMembers(const ClassObjectPtr& scope, util::String& prefix);

    ReflectedPtr m_rootScope;
    ReflectedPtr m_parseScope;
    util::SharedPtr<KeyBinder> m_keyBinder;
    ErrorOutput m_errorOutput;
    TokenIt m_begin;
    TokenIt m_end;
    // For each "(" in token order: its position and that of the ")" that closes it, or the
    // count of tokens when none does; found when the parse meets the first "(".
    std::vector<std::pair<size_t, size_t>> m_matchingParenthesis;
    bool m_parenthesesMatched = false;
    // The items of the expressions under way, the innermost on top (ItemsFrame).
    ExpressionList m_items;
    // The values of the literals read so far, one per distinct value.
    LiteralPool m_literals;
    // The operator pattern of the expression being split, reused by every expression.
    util::StringList m_pattern;
    int m_nesting;
    // The line of the latest error whose message does not name it; 0 when none is known.
    TokenPos m_errorLine = 0;
    Settings m_settings;
    // Configuration files that did not load and could not be kept: never written over.
    std::set<util::String> m_unsavedConfigs;
};

} // namespace script
