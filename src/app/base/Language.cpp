#include "app/base/Language.h"

#include "app/base/Meta.h"
#include "app/base/Settings.h"
#include "core/ResourceManager.h"
#include "gui/Runtime.h"
#include "logging/Log.h"
#include "script/Parser.h"
#include "script/Reflected.h"
#include "script/ValueConversions.h"
#include "util/FileSystem.h"

#include <exception>

namespace app
{

namespace
{

const char* const kBuiltInHelp =
    "WARNING: Language file missing (see console and Logfile.txt for details)\n\n"
    "Play around a bit, you'll figure it out. Ctrl-Z undos.";

util::String LanguageDir()
{
    return util::FileSystem::GetInstance()->GetLanguageDir();
}

// The name becomes a path whose file runs as script, and scene code may set it: it must
// stay a plain name inside the language directory.
bool IsPlainName(const util::String& name)
{
    return !name.empty() && name.find_first_of("/\\") == util::String::npos &&
           name.find("..") == util::String::npos;
}

// A language may leave out its own font and the tooltips, or add them, without a word.
bool IsOptionalKey(const util::String& key)
{
    return util::ToLower(key) == "font" || util::EndsWithNoCase(key, "_Tooltip");
}

bool ReadHelp(const util::String& path, util::String& text)
{
    try
    {
        text = util::FileSystem::GetInstance()->ReadTextFile(path);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool HasText(const util::String& key)
{
    return Language::GetInstance()->HasTranslation(key);
}

util::String Text(const util::String& key)
{
    return Language::GetInstance()->Translate(key);
}

} // namespace

Language::Language()
{
    Load("English");
    m_english = m_current;
}

Language::~Language() = default;

void Language::Load(const util::String& name)
{
    logging::Log(logging::LOG_STATUS, "Loading language " + name + "...");
    if (!IsPlainName(name))
    {
        LogWarning("Error loading language " + name + ": Bad language name");
        return;
    }
    try
    {
        if (!LoadFile(name))
            return;
    }
    catch (const std::exception& e)
    {
        LogWarning("Error loading language " + name + ": " + e.what());
        return;
    }
    ReportDifferences(name);
}

// A file that does not parse leaves the texts in use alone: the new table replaces the
// current one only once the whole file was read.
bool Language::LoadFile(const util::String& name)
{
    const util::String text =
        util::FileSystem::GetInstance()->ReadTextFile(LanguageDir() + name + ".cfg");
    const script::CodeBlockPtr code = script::Parser::GetInstance()->Parse(text);
    if (!code)
    {
        LogWarning("Failed to load language " + name);
        return false;
    }
    Table table;
    FillTable(name, *code, table);
    m_current.swap(table);
    m_name = name;
    core::ResourceManager::GetInstance()->ReloadFonts();
    return true;
}

// Only the right sides run, each in a scope that dies with the load: a language file
// defines texts and leaves no variables behind.
void Language::FillTable(const util::String& name, const script::CodeBlock& code,
                         Table& table) const
{
    const script::ReflectedPtr scope(new script::Reflected(
        "Language_closure", script::Parser::GetInstance()->GetRootScope().Get()));
    const script::Settings settings;
    for (const script::ExpressionPtr& statement : code.GetStatements())
    {
        const auto* assignment = dynamic_cast<const script::Assignment*>(statement.Get());
        if (!assignment)
            continue;
        try
        {
            const util::String key = assignment->GetIdentifier()->ToCode();
            table[key] = script::ObjectToValue<util::String>(
                assignment->GetExpression()->Evaluate(scope, settings));
        }
        catch (const std::exception& e)
        {
            LogWarning("Error in language file " + name + ": " + e.what());
        }
    }
}

// Every key the language lacks is reported before any key it adds.
void Language::ReportDifferences(const util::String& name) const
{
    if (m_english.empty())
        return;
    for (const Table::Entry& entry : m_english)
        if (!IsOptionalKey(entry.first) && m_current.find(entry.first) == m_current.end())
            LogWarning("Missing " + name + " translation for " + entry.first);
    for (const Table::Entry& entry : m_current)
        if (!IsOptionalKey(entry.first) && m_english.find(entry.first) == m_english.end())
            LogWarning(name + " had \"" + entry.first +
                       "\" which was not found in the english original");
}

util::String Language::Translate(const util::String& key) const
{
    if (key.empty())
        return util::String();
    Table::const_iterator found = m_current.find(key);
    if (found != m_current.end())
        return found->second;
    found = m_english.find(key);
    if (found != m_english.end())
        return found->second;
    LogWarning("English and " + m_name + " translation missing for " + key);
    return "[" + key + "]";
}

bool Language::HasTranslation(const util::String& key) const
{
    return m_current.find(key) != m_current.end();
}

util::String Language::GetAboutText() const
{
    return Meta::GetInstance()->GetFullName() + "\n" + Translate("AboutText");
}

// The help follows "App".language, not the last load that worked: a language whose table
// does not load may still have its help.
util::String Language::GetHelpText() const
{
    const util::String name = GetSettings().GetLanguage();
    const util::String own = LanguageDir() + name + "_help.txt";
    util::String text;
    if (IsPlainName(name) && ReadHelp(own, text))
        return text;
    LogWarning("Missing help file: " + own);
    const util::String english = LanguageDir() + "English_help.txt";
    if (ReadHelp(english, text))
        return text;
    LogWarning("Missing help file: " + english);
    return kBuiltInHelp;
}

void InstallTranslation()
{
    Language::GetInstance();
    gui::SetTranslation(&HasText, &Text);
}

} // namespace app
