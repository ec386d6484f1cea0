#include "script/Parser.h"

#include "script/Infix.h"
#include "script/Reflected.h"
#include "util/LexCast.h"

#include <algorithm>
#include <cstring>

namespace script
{

// The grammar, in the notation of the rule above each function: { } repeats, [ ] may be left
// out, NAME is a name or a run of symbol characters; a '(' whose matching ')' is followed by
// '=>' opens a function.
//   chunk     -> codeblock EOF
//   codeblock -> { statement ';' } [ statement ]
//   statement -> infixdecl | expr
//   infixdecl -> 'infix' [ NUMBER ] [ 'left' | 'right' ] ':' { NAME | '_' } '=>' expr
//   expr      -> item ( '=' | ':=' | '->' ) expr | operation
//   operation -> infixcall | item { item }
//   item      -> literal | NAME | item '.' NAME | '(' exprlist ')' | '[' exprlist ']' | function
//   literal   -> STRING | INT | FLOAT | BOOL | 'null'
//   exprlist  -> { expr ',' } [ expr ]
//   function  -> [ '(' [ NAME { ',' NAME } ] ')' '=>' ] '{' codeblock '}'
//   infixcall -> the items split at the keywords of the infix whose pattern they match

// Only symbol tokens are brackets and separators: a string literal ")" is a value.
bool IsClosingBracket(const Token& token)
{
    return token.type == Token::TYPE_SYMBOL &&
           (TextIs(token.text, ")") || TextIs(token.text, "}") || TextIs(token.text, "]"));
}

bool IsExpressionEnd(const Token& token)
{
    return IsClosingBracket(token) || (token.type == Token::TYPE_SYMBOL &&
                                       (TextIs(token.text, ";") || TextIs(token.text, ",")));
}

namespace
{

const Identifier* AsName(const ExpressionPtr& item)
{
    return item ? item->AsIdentifier() : nullptr;
}

} // namespace

bool IsKeyword(const ExpressionPtr& item, const util::String& keyword)
{
    const Identifier* identifier = AsName(item);
    return identifier && identifier->GetName() == keyword;
}

void ParserAssert(bool condition, const util::String& message)
{
    if (!condition)
        THROW(ScriptException, message);
}

void ParserAssert(const Token& token, bool condition, const util::String& message)
{
    if (!condition)
        throw util::LogThrow(WHERE, ParseException(token, message));
}

void ParserAssert(TokenPos line, bool condition, const util::String& message)
{
    if (!condition)
        THROW(ParseException, "line " + util::ToString(line) + ": " + message);
}

// Counts one level of nesting for as long as it lives.
class Parser::NestingGuard
{
public:
    NestingGuard(Parser& parser, TokenPos position) : m_parser(parser)
    {
        parser.CheckNesting(position, 1);
        ++parser.m_nesting;
    }
    ~NestingGuard() { --m_parser.m_nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    Parser& m_parser;
};

// The items of one expression on top of the parser's item stack, taken off when it ends:
// every expression under way shares the one vector instead of allocating its own.
class Parser::ItemsFrame
{
public:
    explicit ItemsFrame(ExpressionList& items) : m_items(items), m_base(items.size()) {}
    ~ItemsFrame() { m_items.erase(m_items.begin() + ptrdiff_t(m_base), m_items.end()); }
    ItemsFrame(const ItemsFrame&) = delete;
    ItemsFrame& operator=(const ItemsFrame&) = delete;

    size_t Count() const { return m_items.size() - m_base; }
    ExpressionIt Begin() const { return m_items.cbegin() + ptrdiff_t(m_base); }
    // The items, moved to the end of the block's statements.
    void MoveInto(CodeBlock& block)
    {
        block.TakeStatements(m_items.begin() + ptrdiff_t(m_base), m_items.end());
    }

private:
    ExpressionList& m_items;
    const size_t m_base;
};

// An error where the text ends stands on the line of its last token.
TokenPos Parser::EndLine() const
{
    return m_end == m_begin ? 1 : TokenPos((m_end - 1)->line);
}

// The message alone, as the grammar gives it; the line is kept for the callers that name the
// text's file.
void Parser::Fail(TokenPos line, const util::String& message)
{
    m_errorLine = line;
    THROW(ScriptException, message);
}

util::String Parser::Locate(const std::exception& error) const
{
    TokenPos line = m_errorLine;
    if (dynamic_cast<const ParseException*>(&error))
        line = 0;
    else if (const TokenException* tokens = dynamic_cast<const TokenException*>(&error))
        line = tokens->NamesLine() ? 0 : TokenPos(tokens->GetLine());
    if (line <= 0)
        return error.what();
    return "line " + util::ToString(line) + ": " + error.what();
}

void Parser::CheckNesting(TokenPos position, size_t extra) const
{
    // The messages of the checks on every item are built only when a check fails.
    if (size_t(m_nesting) + extra > size_t(s_maxNesting))
        ParserAssert(position, false, "Expression nested too deeply");
}

// One pass over the tokens from the first "(" on, made when the parse meets that "(", so
// that telling a function literal from a block at each "(" costs no scan of its own, and
// text without any (a configuration) costs no pass at all. Only the "(" are kept, in token
// order: most text has few.
void Parser::FindMatchingParentheses(TokenIt first)
{
    m_matchingParenthesis.clear();
    m_parenthesesMatched = true;
    std::vector<size_t> open;
    const size_t count = size_t(m_end - m_begin);
    for (size_t i = size_t(first - m_begin); i < count; ++i)
    {
        const Token& token = m_begin[i];
        if (token.type != Token::TYPE_SYMBOL)
            continue;
        if (TextIs(token.text, "("))
        {
            open.push_back(m_matchingParenthesis.size());
            m_matchingParenthesis.emplace_back(i, count);
        }
        else if (TextIs(token.text, ")") && !open.empty())
        {
            m_matchingParenthesis[open.back()].second = i;
            open.pop_back();
        }
    }
}

// (a, b)=>{...}: the "(" whose matching ")" is followed by "=>".
bool Parser::IsFunctionLiteralStart(TokenIt it)
{
    if (!m_parenthesesMatched)
        FindMatchingParentheses(it);
    const size_t position = size_t(it - m_begin);
    const auto found = std::lower_bound(
        m_matchingParenthesis.begin(), m_matchingParenthesis.end(), position,
        [](const std::pair<size_t, size_t>& pair, size_t open) { return pair.first < open; });
    if (found == m_matchingParenthesis.end() || found->first != position)
        return false;
    const size_t close = found->second;
    const size_t count = size_t(m_end - m_begin);
    return close + 1 < count && TextIs(m_begin[close + 1].text, "=>");
}

// The cursor state is kept aside: text may be parsed again while another parse is under way.
// chunk -> codeblock EOF
CodeBlockPtr Parser::ParseOrThrow(const TokenList& tokens, const ReflectedPtr& scope)
{
    struct Restore
    {
        Parser& parser;
        const TokenIt begin;
        const TokenIt end;
        const int nesting;
        const bool matched;
        std::vector<std::pair<size_t, size_t>> matching;
        ExpressionList items;
        LiteralPool literals;
        ~Restore()
        {
            parser.m_literals.Swap(literals);
            parser.m_begin = begin;
            parser.m_end = end;
            parser.m_nesting = nesting;
            parser.m_parenthesesMatched = matched;
            parser.m_matchingParenthesis.swap(matching);
            parser.m_items.swap(items);
        }
    } restore{*this, m_begin, m_end, m_nesting, m_parenthesesMatched, {}, ExpressionList(), {}};
    restore.matching.swap(m_matchingParenthesis);
    restore.items.swap(m_items);
    restore.literals.Swap(m_literals);
    m_begin = tokens.begin();
    m_end = tokens.end();
    m_nesting = 0;
    m_errorLine = 0;
    m_parenthesesMatched = false;
    TokenIt it = tokens.begin();
    const CodeBlockPtr block = ParseCodeBlock(scope, it);
    if (it != m_end)
        ParserAssert(TokenPos(it->line), false, "Unexpected token: " + it->text);
    return block;
}

// codeblock -> { statement ';' } [ statement ]
CodeBlockPtr Parser::ParseCodeBlock(const ReflectedPtr& scope, TokenIt& it)
{
    const CodeBlockPtr block(new CodeBlock());
    // Kept on the item stack until the block ends: the block then takes them in one
    // allocation instead of growing through several.
    ItemsFrame statements(m_items);
    while (it != m_end && !IsClosingBracket(*it))
    {
        ExpressionPtr statement = ParseStatement(scope, it);
        m_items.push_back(std::move(statement));
        if (it == m_end || IsClosingBracket(*it))
            break;
        Expect(it, ";");
    }
    statements.MoveInto(*block);
    return block;
}

void Parser::Expect(TokenIt& it, const char* text)
{
    if (it == m_end)
        Fail(EndLine(), "Missing " + util::String(text) + " at the end of expression.");
    if (it->text.compare(0, util::String::npos, text, std::strlen(text)) != 0)
        ParserAssert(*it, false, "Missing " + util::String(text));
    ++it;
}

// A declaration stands only as a statement: inside brackets "infix" is a name, since the
// printed form of a call such as `f infix` is `f(infix)`, which must read back as it was.
// statement -> infixdecl | expr
ExpressionPtr Parser::ParseStatement(const ReflectedPtr& scope, TokenIt& it)
{
    if (it != m_end && it->type == Token::TYPE_SYMBOL && TextIs(it->text, "infix"))
    {
        const NestingGuard nesting(*this, TokenPos(it->line));
        return ParseInfixDeclaration(scope, it);
    }
    return ParseExpression(scope, it);
}

// The items run up to ';', ',' or a closing bracket.
// expr -> item ( '=' | ':=' | '->' ) expr | operation
ExpressionPtr Parser::ParseExpression(const ReflectedPtr& scope, TokenIt& it)
{
    if (it == m_end)
        Fail(EndLine(), "Unexpected end of expression");
    const TokenPos position = TokenPos(it->line);
    const NestingGuard nesting(*this, position);
    const ItemsFrame items(m_items);
    size_t dots = 0;
    while (it != m_end)
    {
        const Token& token = *it;
        if (token.type == Token::TYPE_SYMBOL)
        {
            if (IsExpressionEnd(token))
            {
                if (items.Count() == 0)
                    ParserAssert(token, false, "Empty expression");
                break;
            }
            if (TextIs(token.text, "."))
            {
                ApplyMemberAccess(items, it);
                CheckNesting(position, items.Count() + ++dots);
                continue;
            }
            if (TextIs(token.text, "=") || TextIs(token.text, ":=") || TextIs(token.text, "->"))
                return ParseBinding(scope, it, items);
        }
        ExpressionPtr item = ReadItem(scope, it);
        m_items.push_back(std::move(item));
        CheckNesting(position, items.Count() + dots);
    }
    return ParseExpression(position, scope, items.Begin(), m_items.cend());
}

// item -> literal | NAME | '(' exprlist ')' | '[' exprlist ']' | function
ExpressionPtr Parser::ReadItem(const ReflectedPtr& scope, TokenIt& it)
{
    const Token& token = *it;
    switch (token.type)
    {
    case Token::TYPE_STRING:
        ++it;
        return SharedLiteral(
            util::SharedPtr<Literal<std::string>>(new Literal<std::string>(token.text)));
    case Token::TYPE_INT:
        ++it;
        return SharedLiteral(ParseInt(token));
    case Token::TYPE_FLOAT:
        m_errorLine = TokenPos(token.line);
        ++it;
        return SharedLiteral(util::SharedPtr<Literal<float>>(
            new Literal<float>(util::FromString<float>(token.text))));
    case Token::TYPE_BOOL:
        m_errorLine = TokenPos(token.line);
        ++it;
        return SharedLiteral(
            util::SharedPtr<Literal<bool>>(new Literal<bool>(util::FromString<bool>(token.text))));
    default:
        break;
    }
    if (TextIs(token.text, "("))
        return IsFunctionLiteralStart(it) ? ParseFunctionLiteral(scope, it) : ParseBlock(scope, it);
    if (TextIs(token.text, "["))
        return ParseList(scope, it);
    if (TextIs(token.text, "{"))
        return ParseFunctionLiteral(scope, it);
    ++it;
    if (TextIs(token.text, "null"))
        return ExpressionPtr(new NullLiteral());
    return ExpressionPtr(new Identifier(ExpressionPtr(), token.text));
}

template <class T> ExpressionPtr Parser::SharedLiteral(util::SharedPtr<Literal<T>> literal)
{
    literal->ShareValue(m_literals.Get(literal->GetValue()));
    return literal;
}

// "." binds tighter than anything: the item read last becomes the owner of the name.
// item -> item '.' NAME
void Parser::ApplyMemberAccess(const ItemsFrame& items, TokenIt& it)
{
    if (items.Count() == 0)
        Fail(TokenPos(it->line), it->text);
    ++it;
    if (it == m_end)
        Fail(EndLine(), "General parse error");
    // Only a name: a bracket or symbol run after "." would print as text that reads otherwise.
    if (it->type != Token::TYPE_SYMBOL || !IsIdentifierStart(it->text[0]))
        Fail(TokenPos(it->line), it->text);
    m_items.back() = ExpressionPtr(new Identifier(m_items.back(), it->text));
    ++it;
}

// "=", ":=" and "->" take one item on their left and the rest of the expression on their right.
// expr -> item ( '=' | ':=' | '->' ) expr
ExpressionPtr Parser::ParseBinding(const ReflectedPtr& scope, TokenIt& it, const ItemsFrame& items)
{
    const Token& op = *it;
    if (items.Count() != 1)
    {
        const TokenIt next = it + 1;
        const util::String info = next == m_end ? util::String() : next->text;
        ParserAssert(op, false, "Bad placement of " + op.text + " (info: " + info + ")");
    }
    // Kept before the right side is parsed: its items go on the same stack.
    const ExpressionPtr left = *items.Begin();
    if (TextIs(op.text, "->"))
    {
        ++it;
        const ExpressionPtr post = ParseExpression(scope, it);
        return ExpressionPtr(new Indirection(left, post));
    }
    const IdentifierPtr id(AsName(left) ? static_cast<Identifier*>(left.Get()) : nullptr);
    const bool isAssignment = TextIs(op.text, "=");
    if (!id)
        ParserAssert(op, false,
                     isAssignment ? "You can only assign to an identifier"
                                  : "You can only declare an identifier");
    ++it;
    const ExpressionPtr value = ParseExpression(scope, it);
    if (isAssignment)
        return ExpressionPtr(new Assignment(id, value));
    return ExpressionPtr(new Declaration(id, value));
}

// operation -> infixcall | item { item }
ExpressionPtr Parser::ParseExpression(TokenPos position, const ReflectedPtr& scope,
                                      ExpressionIt first, ExpressionIt last)
{
    if (first == last)
        return ExpressionPtr();
    const NestingGuard nesting(*this, position);
    // The pattern has at most one entry an item: with fewer items than every operator in
    // reach has keywords (a single value, most often), no operator can split them.
    if (size_t(last - first) >= scope->FewestInfixKeywordsInReach())
    {
        // Only until the lookup below returns: the operands split after it fill it again.
        util::StringList& pattern = m_pattern;
        pattern.clear();
        for (ExpressionIt item = first; item != last; ++item)
        {
            if (const Identifier* identifier = AsName(*item))
                pattern.push_back(identifier->GetName());
            else if (item == first || AsName(*(item - 1)))
                pattern.push_back(util::String());
        }
        // The choice fails where operators of both associativities match.
        m_errorLine = position;
        if (const InfixPtr infix = scope->GetInfix(pattern))
            return infix->IsLeftAssociative() ? SplitBackward(position, scope, infix, first, last)
                                              : SplitForward(position, scope, infix, first, last);
    }
    ExpressionPtr head = *first;
    for (ExpressionIt item = first + 1; item != last; ++item)
    {
        CodeBlockPtr tail = util::SharedPtrDynamicCast<Block>(*item);
        if (!tail)
        {
            tail = CodeBlockPtr(new Block());
            tail->AddStatement(*item);
        }
        head = ExpressionPtr(new FunctionCall(head, tail));
    }
    return head;
}

// An empty operand range would leave a null node that fails only when run or written.
ExpressionPtr Parser::ResolveOperand(TokenPos position, const ReflectedPtr& scope,
                                     const InfixPtr& infix, ExpressionIt first, ExpressionIt last)
{
    if (first == last)
        ParserAssert(position, false,
                     "Missing operand of infix function " + util::Join(infix->GetKeywords(), "_"));
    return ParseExpression(position, scope, first, last);
}

// Right-associative: each keyword at its first occurrence, so a ^ b ^ c is a ^ (b ^ c).
// infixcall -> operand keyword operand ..., the keywords taken from the left
ExpressionPtr Parser::SplitForward(TokenPos position, const ReflectedPtr& scope,
                                   const InfixPtr& infix, ExpressionIt first, ExpressionIt last)
{
    const util::StringList& keywords = infix->GetKeywords();
    ExpressionList args;
    args.reserve(size_t(infix->GetArgCount()));
    ExpressionIt cursor = first;
    for (size_t k = 0; k < keywords.size(); ++k)
    {
        if (!keywords[k].empty())
        {
            if (cursor == last || !IsKeyword(*cursor, keywords[k]))
                ParserAssert(position, false, "Missing keyword " + keywords[k]);
            ++cursor;
            continue;
        }
        ExpressionIt end = last;
        if (k + 1 < keywords.size())
        {
            end = FindKeyword(cursor, last, keywords[k + 1]);
            if (end == last)
                ParserAssert(position, false,
                             "Could not find infix function keyword " + keywords[k + 1]);
        }
        args.push_back(ResolveOperand(position, scope, infix, cursor, end));
        cursor = end;
    }
    if (cursor != last)
        ParserAssert(position, false, "Bad parse");
    return ExpressionPtr(new InfixFunctionCall(infix, std::move(args)));
}

// Left-associative: each keyword at its last occurrence, so a - b - c is (a - b) - c.
// infixcall -> operand keyword operand ..., the keywords taken from the right
ExpressionPtr Parser::SplitBackward(TokenPos position, const ReflectedPtr& scope,
                                    const InfixPtr& infix, ExpressionIt first, ExpressionIt last)
{
    const util::StringList& keywords = infix->GetKeywords();
    ExpressionList args;
    args.reserve(size_t(infix->GetArgCount()));
    ExpressionIt end = last;
    for (size_t k = keywords.size(); k-- > 0;)
    {
        if (!keywords[k].empty())
        {
            if (end == first || !IsKeyword(*(end - 1), keywords[k]))
                ParserAssert(position, false, "Missing keyword " + keywords[k]);
            --end;
            continue;
        }
        ExpressionIt start = first;
        if (k > 0)
        {
            const ExpressionIt keyword = FindKeywordBackward(first, end, keywords[k - 1]);
            if (keyword == first)
                ParserAssert(position, false,
                             "Could not find infix function keyword " + keywords[k - 1]);
            start = keyword + 1;
        }
        args.push_back(ResolveOperand(position, scope, infix, start, end));
        end = start;
    }
    if (end != first)
        ParserAssert(position, false, "Bad parse");
    std::reverse(args.begin(), args.end());
    return ExpressionPtr(new InfixFunctionCall(infix, std::move(args)));
}

// infixdecl -> 'infix' [ NUMBER ] [ 'left' | 'right' ] ':' { NAME | '_' } '=>' expr
ExpressionPtr Parser::ParseInfixDeclaration(const ReflectedPtr& scope, TokenIt& it)
{
    Expect(it, "infix");
    ParserAssert(*(it - 1), it != m_end, "infix declaration ended prematurely");
    double priority = 2;
    if (!TextIs(it->text, ":") && !TextIs(it->text, "left") && !TextIs(it->text, "right"))
    {
        m_errorLine = TokenPos(it->line);
        priority = util::FromString<float>(it->text);
        ++it;
        ParserAssert(*(it - 1), it != m_end, "infix declaration ended prematurely");
    }
    int associativity = 1;
    if (!TextIs(it->text, ":"))
    {
        ParserAssert(*it, TextIs(it->text, "left") || TextIs(it->text, "right"),
                     "Bad infix function");
        associativity = TextIs(it->text, "left") ? 0 : 1;
        ++it;
    }
    Expect(it, ":");
    util::StringList keywords;
    for (; it != m_end && !TextIs(it->text, "=>"); ++it)
        keywords.push_back(TextIs(it->text, "_") ? util::String() : it->text);
    Expect(it, "=>");
    const ExpressionPtr function = ParseExpression(scope, it);
    const InfixPtr infix(new Infix(priority, associativity, keywords, function));
    scope->AddInfix(infix);
    return ExpressionPtr(new InfixDeclaration(infix));
}

// exprlist -> { expr ',' } [ expr ]
void Parser::ParseExpressionList(const ReflectedPtr& scope, TokenIt& it, CodeBlock& list)
{
    // On the item stack until the list ends, as a block's statements are.
    ItemsFrame expressions(m_items);
    while (it != m_end && !IsClosingBracket(*it))
    {
        ExpressionPtr expression = ParseExpression(scope, it);
        m_items.push_back(std::move(expression));
        if (it == m_end || IsClosingBracket(*it))
            break;
        Expect(it, ",");
    }
    expressions.MoveInto(list);
}

// item -> '[' exprlist ']'
ExpressionPtr Parser::ParseList(const ReflectedPtr& scope, TokenIt& it)
{
    Expect(it, "[");
    const util::SharedPtr<ListDeclaration> list(new ListDeclaration());
    ParseExpressionList(scope, it, *list);
    Expect(it, "]");
    return list;
}

// item -> '(' exprlist ')'
ExpressionPtr Parser::ParseBlock(const ReflectedPtr& scope, TokenIt& it)
{
    Expect(it, "(");
    const BlockPtr block(new Block());
    ParseExpressionList(scope, it, *block);
    Expect(it, ")");
    return block;
}

// The body is parsed in a scope of its own, so operators declared there stay local.
// function -> [ '(' [ NAME { ',' NAME } ] ')' '=>' ] '{' codeblock '}'
ExpressionPtr Parser::ParseFunctionLiteral(const ReflectedPtr& scope, TokenIt& it)
{
    const ReflectedPtr functionScope(new Reflected("[function scope]", scope.Get()));
    util::StringList argNames;
    if (it != m_end && TextIs(it->text, "("))
    {
        ++it;
        while (m_end - it >= 2 && !TextIs(it->text, ")"))
        {
            if (it->type != Token::TYPE_SYMBOL)
                ParserAssert(*it, false, "Argument list must consist of Identifiers");
            argNames.push_back(it->text);
            functionScope->AddVariable(it->text, ObjectPtr(new Unbound()));
            ++it;
            if (it == m_end || !TextIs(it->text, ","))
                break;
            ++it;
        }
        Expect(it, ")");
        Expect(it, "=>");
    }
    Expect(it, "{");
    const CodeBlockPtr body = ParseCodeBlock(functionScope, it);
    Expect(it, "}");
    return ExpressionPtr(new FunctionDeclaration(argNames, body));
}

ExpressionIt Parser::FindKeyword(ExpressionIt first, ExpressionIt last, const util::String& keyword)
{
    for (; first != last; ++first)
        if (IsKeyword(*first, keyword))
            return first;
    return last;
}

ExpressionIt Parser::FindKeywordBackward(ExpressionIt first, ExpressionIt last,
                                         const util::String& keyword)
{
    for (ExpressionIt item = last; item != first;)
    {
        --item;
        if (IsKeyword(*item, keyword))
            return item;
    }
    return first;
}

} // namespace script
