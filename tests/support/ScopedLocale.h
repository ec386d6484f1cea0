#pragma once

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

namespace testsupport
{

// Through a locale of its own, which every case gives back.
class ScopedLocale
{
public:
    ScopedLocale() : m_saved(std::setlocale(LC_ALL, nullptr)), m_global(std::locale()) {}
    ~ScopedLocale()
    {
        std::locale::global(m_global);
        std::setlocale(LC_ALL, m_saved.c_str());
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    // The first of the names installed whose decimal point is a comma; null when none is.
    const char* UseDecimalComma()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8",
                                 "nl_NL.UTF-8", "es_ES.UTF-8", "ru_RU.UTF-8"})
        {
            if (!std::setlocale(LC_ALL, name) ||
                std::localeconv()->decimal_point != std::string(","))
                continue;
            try
            {
                std::locale::global(std::locale(name));
            }
            catch (const std::runtime_error&)
            {
                continue;
            }
            return name;
        }
        return nullptr;
    }

private:
    std::string m_saved;
    std::locale m_global;
};

} // namespace testsupport
