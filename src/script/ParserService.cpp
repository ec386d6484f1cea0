#include "script/Attributes.h"
#include "script/Intrinsics.h"
#include "script/KeyBinder.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "script/SceneBudget.h"
#include "script/UserValues.h"
#include "util/ChunkArena.h"
#include "util/FileSystem.h"
#include "util/Profiler.h"
#include "util/Version.h"

#include <cstdlib>
#include <vector>

namespace script
{

namespace
{

const char* const kParseScopeName = "ROOT_SCOPE";
// Beside a configuration file that does not parse: its copy, the one of the latest failure.
const char* const kBrokenSuffix = ".broken";

void WarnInLog(const util::String& text)
{
    logging::Log(logging::LOG_WARNING, text);
}

// The scopes' destructors use static registries; a program that ends through exit() without
// releasing the parser itself must release it before those registries die.
void ReleaseParserAtExit()
{
    Parser::s_instance = nullptr;
}

} // namespace

Parser::Parser()
    : m_rootScope(new Reflected(Reflected::s_rootName, util::WeakPtr<ClassObject>())),
      m_parseScope(new Reflected(kParseScopeName, util::WeakPtr<ClassObject>())),
      m_keyBinder(new KeyBinder()), m_begin(), m_end(), m_nesting(0)
{
    m_rootScope->AddReflectedChild(m_keyBinder);
    m_errorOutput = WarnInLog;
    RegisterIntrinsics(*this);
    // Registered after every static object exists, so it runs before any of them is destroyed.
    std::atexit(ReleaseParserAtExit);
}

// Script functions kept in the root scope hold it as their closure; emptying the scope
// breaks those cycles so that everything it holds is freed with the parser. A member that
// fails to go is reported and the rest still go.
Parser::~Parser()
{
    m_errorOutput = ErrorOutput();
    m_keyBinder.Reset(nullptr);
    m_parseScope.Reset(nullptr);
    const ReflectedPtr root = m_rootScope;
    m_rootScope.Reset(nullptr);
    for (const VariablePtr& var : root->GetVariables())
    {
        try
        {
            root->RemoveVariable(var->GetName());
        }
        catch (const std::exception& e)
        {
            util::ReportSwallowed(e, WHERE);
        }
    }
}

void Parser::ReportError(const util::String& text) const
{
    if (m_errorOutput)
        m_errorOutput(text);
}

void Parser::AddInfix(const InfixPtr& infix)
{
    m_parseScope->AddInfix(infix);
    m_rootScope->AddInfix(infix);
}

CodeBlockPtr Parser::Parse(const TokenList& tokens, const ReflectedPtr& scope)
{
    return ParseReporting(tokens, scope, nullptr);
}

CodeBlockPtr Parser::Parse(const util::String& text, const ReflectedPtr& scope)
{
    return ParseReporting(text, scope, nullptr);
}

CodeBlockPtr Parser::Parse(const util::String& text, const ReflectedPtr& scope,
                           const util::String& source)
{
    return ParseReporting(text, scope, &source);
}

// The message as the tokenizer or the grammar gives it; a caller that names the text puts its
// source and line in front.
util::String Parser::ErrorText(const char* stage, const std::exception& error,
                               const util::String* source) const
{
    if (!source)
        return stage + util::String(error.what());
    return stage + (source->empty() ? util::String() : *source + ": ") + Locate(error);
}

CodeBlockPtr Parser::ParseReporting(const TokenList& tokens, const ReflectedPtr& scope,
                                    const util::String* source)
{
    try
    {
        return ParseOrThrow(tokens, scope);
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, WHERE);
        ReportError(ErrorText("Parse error: ", e, source));
    }
    return CodeBlockPtr();
}

CodeBlockPtr Parser::ParseReporting(const util::String& text, const ReflectedPtr& scope,
                                    const util::String* source)
{
    TokenList tokens;
    try
    {
        m_errorLine = 0;
        tokens = Tokenizer::Tokenize(text);
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, WHERE);
        ReportError(ErrorText("Tokenizer error: ", e, source));
        return CodeBlockPtr();
    }
    return ParseReporting(tokens, scope, source);
}

CodeBlockPtr Parser::Parse(const TokenList& tokens)
{
    return Parse(tokens, m_parseScope);
}

CodeBlockPtr Parser::Parse(const util::String& text)
{
    return Parse(text, m_parseScope);
}

ObjectPtr Parser::Execute(const ExpressionPtr& expression, const ReflectedPtr& scope)
{
    if (!expression)
        return ObjectPtr();
    ObjectPtr result;
    try
    {
        result = expression->Evaluate(scope, m_settings);
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, WHERE);
        ReportError(util::String("Tree evaluation error: ") + e.what());
        return ObjectPtr(new ErrorObject());
    }
    catch (...)
    {
        util::ReportUnknownException(WHERE);
        ReportError("Parser threw unknown excpetion.");
        return ObjectPtr(new ErrorObject());
    }
    Update();
    return result;
}

ObjectPtr Parser::Execute(const ExpressionPtr& expression)
{
    return Execute(expression, m_rootScope);
}

// Text that does not parse has been reported; it gives an error value, so that a caller
// never meets a null result.
ObjectPtr Parser::ExecuteParsed(const CodeBlockPtr& code, const ReflectedPtr& scope)
{
    if (!code)
        return ObjectPtr(new ErrorObject());
    return Execute(code, scope);
}

ObjectPtr Parser::ExecuteTokens(const TokenList& tokens, const ReflectedPtr& scope)
{
    return ExecuteParsed(Parse(tokens, scope), scope);
}

ObjectPtr Parser::ExecuteTokens(const TokenList& tokens)
{
    return ExecuteTokens(tokens, m_rootScope);
}

ObjectPtr Parser::ExecuteCode(const util::String& text, const ReflectedPtr& scope)
{
    return ExecuteParsed(Parse(text, scope), scope);
}

ObjectPtr Parser::ExecuteCode(const util::String& text)
{
    return ExecuteCode(text, m_rootScope);
}

util::String Parser::ExecuteToString(const util::String& text, const ReflectedPtr& scope)
{
    return ResultText(ExecuteCode(text, scope));
}

util::String Parser::ExecuteToString(const util::String& text, const ReflectedPtr& scope,
                                     const util::String& source)
{
    return ResultText(ExecuteParsed(Parse(text, scope, source), scope));
}

// The text of a result may fail too (a value nested too deeply): it is reported like a
// failed run and shows nothing.
util::String Parser::ResultText(const ObjectPtr& result)
{
    if (!result || result->IsKind(KIND_BAD))
        return util::String();
    try
    {
        return result->ToString();
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, WHERE);
        ReportError(util::String("Tree evaluation error: ") + e.what());
    }
    catch (...)
    {
        util::ReportUnknownException(WHERE);
        ReportError("Parser threw unknown excpetion.");
    }
    return util::String();
}

util::String Parser::ExecuteToString(const util::String& text)
{
    return ExecuteToString(text, m_rootScope);
}

namespace
{

// A top-level statement of a scene's program: runs under the scene's mark; once the load's
// budget is spent the statements left give errors without running, silently, since the
// budget's end has been reported.
class SceneStatement : public Expression
{
public:
    SceneStatement(const ExpressionPtr& statement, const SceneMarkPtr& mark)
        : m_statement(statement), m_mark(mark)
    {
    }

    ObjectPtr Evaluate(const ReflectedPtr& scope, const Settings& settings) const override
    {
        if (IsSceneBudgetSpent())
            return ObjectPtr(new ErrorObject());
        const SceneCode::Scope scene(m_mark);
        return m_statement->Evaluate(scope, settings);
    }

    util::String ToCode() const override { return m_statement->ToCode(); }

private:
    const ExpressionPtr m_statement;
    const SceneMarkPtr m_mark;
};

// Each top-level statement of the parsed text under the mark; null stays null.
CodeBlockPtr MarkStatements(const CodeBlockPtr& code, const SceneMarkPtr& mark)
{
    if (!code)
        return code;
    const CodeBlockPtr statements(new CodeBlock());
    for (const ExpressionPtr& statement : code->GetStatements())
        statements->AddStatement(ExpressionPtr(new SceneStatement(statement, mark)));
    return statements;
}

} // namespace

// Parsed under the mark too: operators the text declares are scene code.
CodeBlockPtr Parser::ParseSceneCode(const util::String& text, const util::String& sceneName,
                                    const util::String& source)
{
    const SceneMarkPtr mark(new SceneMark(sceneName));
    CodeBlockPtr code;
    {
        const SceneCode::Scope scene(mark);
        code = Parse(text, m_rootScope, source);
    }
    return MarkStatements(code, mark);
}

CodeBlockPtr Parser::ParseSceneCodeOrThrow(const util::String& text, const util::String& sceneName)
{
    const SceneMarkPtr mark(new SceneMark(sceneName));
    CodeBlockPtr code;
    try
    {
        const SceneCode::Scope scene(mark);
        m_errorLine = 0;
        code = ParseOrThrow(Tokenizer::Tokenize(text), m_rootScope);
    }
    catch (const std::exception& e)
    {
        // In the line form, so that whoever reports it still names the line.
        const util::String located = Locate(e);
        if (located == e.what())
            throw;
        throw util::LogThrow(WHERE, ParseException(located));
    }
    return MarkStatements(code, mark);
}

ObjectPtr Parser::ExecuteSceneCode(const util::String& text, const util::String& sceneName)
{
    StartSceneBudget();
    return ExecuteParsed(ParseSceneCode(text, sceneName, sceneName), m_rootScope);
}

namespace
{

// The file as it is on the disk; what was read of anything else (a pipe) is all there is.
void KeepBrokenConfig(const util::String& path, const util::String& text)
{
    util::FileSystem* files = util::FileSystem::GetInstance();
    if (!files->Exists(path, false))
    {
        files->WriteTextFile(path + kBrokenSuffix, text);
        return;
    }
    std::vector<char> bytes;
    files->ReadFile(path, bytes, false);
    files->WriteBinaryFile(path + kBrokenSuffix, bytes.data(), bytes.size());
}

} // namespace

// Nothing of a file that does not parse runs, and the file is kept before anything can write
// it afresh; should even that fail, it is not written at all.
// The tree's many small nodes are made in one burst and die together once the text has run,
// so they come from chunks that go back whole, not one heap block each.
CodeBlockPtr Parser::ParseConfig(const util::String& path, const util::String& text)
{
    try
    {
        m_errorLine = 0;
        const TokenList tokens = Tokenizer::Tokenize(text);
        const util::ChunkArena arena;
        return ParseOrThrow(tokens, m_rootScope);
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, WHERE);
        util::String kept = "; kept as " + path + kBrokenSuffix;
        try
        {
            KeepBrokenConfig(path, text);
        }
        catch (const std::exception& failure)
        {
            util::ReportException(failure, WHERE);
            m_unsavedConfigs.insert(path);
            kept = "; no copy could be kept (" + util::String(failure.what()) +
                   "), so it is not written";
        }
        logging::Log(logging::LOG_ERROR,
                     "Failed loading config file: " + path + ": " + Locate(e) + kept);
    }
    return CodeBlockPtr();
}

void Parser::LoadConfig(const std::string& path)
{
    logging::Log(logging::LOG_STATUS, "Parsing " + path + "...");
    Update();
    try
    {
        // The text is let go once parsed: freed after the tree's many small nodes, a block
        // that large has the allocator merge all of them in that one call.
        CodeBlockPtr code;
        {
            const util::String text = util::FileSystem::GetInstance()->ReadTextFile(path);
            code = ParseConfig(path, text);
        }
        if (code)
            Execute(code, m_rootScope);
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, WHERE);
        logging::Log(logging::LOG_ERROR, util::String("Failed loading config file: ") + e.what());
    }
    Update();
}

// Members that cannot be written are left out by the scope itself; what fails beyond that
// is reported and gives the empty text.
util::String Parser::RootScopeToCode() const
{
    util::String code;
    AppendRootScopeCode(code);
    return code;
}

// A failed write leaves the text as it was.
void Parser::AppendRootScopeCode(util::String& text) const
{
    const size_t start = text.size();
    try
    {
        const UserValuesOnly userValues;
        m_rootScope->AppendStatements(text);
    }
    catch (const std::exception& e)
    {
        text.resize(start);
        util::ReportException(e, WHERE);
        logging::Log(logging::LOG_ERROR,
                     util::String("Failed writing the root scope: ") + e.what());
    }
}

// Written beside the old file and renamed over it, so a failed write leaves the old one.
void Parser::SaveConfig(const std::string& path)
{
    if (m_unsavedConfigs.count(path))
    {
        logging::Log(logging::LOG_ERROR, "Not writing config file " + path +
                                             ": it did not load and no copy of it is kept");
        return;
    }
    // The header and the code in one buffer: the text is written once, not copied.
    util::String text = util::String("// Generated by ") + VEXO_FULL_NAME + "\n\n";
    const size_t headerSize = text.size();
    AppendRootScopeCode(text);
    if (text.size() == headerSize)
        return;
    try
    {
        util::FileSystem::GetInstance()->WriteTextFile(path, text);
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, WHERE);
        logging::Log(logging::LOG_ERROR,
                     "Failed writing config file " + path + ": " + util::String(e.what()));
    }
}

// Each pass reports its own failing entries; this catches what escapes a pass itself.
void Parser::Update()
{
    const util::ProfileScope profile("Parser::Update");
    try
    {
        AbstractAttrib::CalcAll();
        PokeMeOncePerFrame::PokeAll();
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, WHERE);
    }
    catch (...)
    {
        util::ReportUnknownException(WHERE);
    }
}

} // namespace script
