#pragma once

#include "gui/Font.h"

#include <random>
#include <string>

// The GUI font and a made-up text shared by the text benchmarks.
namespace benchtext
{

inline const std::string kFontDir = VEXO_FONT_DIR;

inline gui::FontProxy GUIFont()
{
    static const gui::FontProxy font =
        gui::Font::MakeMentor(kFontDir + "/arial_black.raw", kFontDir + "/arial_black.dat");
    return font;
}

// Words of 1 to 10 letters between single blanks, the same every run.
inline std::string Paragraph(size_t length)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> wordLength(1, 10), letter('a', 'z');
    std::string text;
    while (text.size() < length)
    {
        for (int i = wordLength(random); i > 0; --i)
            text += char(letter(random));
        text += ' ';
    }
    text.resize(length);
    return text;
}

} // namespace benchtext
