#pragma once

#include "util/HashMap_Closed.h"
#include "util/Singleton.h"
#include "util/String.h"

namespace script
{
class CodeBlock;
}

namespace app
{

// The texts of every language key: those of the language loaded last, and the English ones
// loaded at construction, which stand in for any key the language lacks. A language file is
// a script of `key = "text";` statements in the language directory.
class Language : public util::Pointee, public util::Singleton<Language>
{
public:
    // Loads English, which becomes the fallback for the rest of the run.
    Language();
    ~Language() override;

    // Reads name + ".cfg"; every failure is logged and the texts in use stay usable.
    void Load(const util::String& name);

    // The current text, else the English one, else "[key]" with a warning; "" for "".
    util::String Translate(const util::String& key) const;
    // Whether the current language itself has the key (English is not asked).
    bool HasTranslation(const util::String& key) const;

    const util::String& GetName() const { return m_name; }
    // The program's full name, a line break and "AboutText".
    util::String GetAboutText() const;
    // The help file of the language "App" names, else the English one, else a built-in note.
    util::String GetHelpText() const;

private:
    using Table = util::HashMap_Closed<util::String, util::String>;

    // False when the text does not parse.
    bool LoadFile(const util::String& name);
    void FillTable(const util::String& name, const script::CodeBlock& code, Table& table) const;
    void ReportDifferences(const util::String& name) const;

    Table m_current;
    Table m_english;
    util::String m_name;
};

// Gives the GUI's translation seam these tables, making them now so that the first
// translation does not load a language in the middle of a font load.
void InstallTranslation();

} // namespace app
