/*
 * Checks the string helpers: splitting and joining, prefix and suffix tests, letter case, and
 * conversion between narrow and 16-bit characters. Tables of cases put the edges side by side.
 * Throughout, only ASCII letters have a case, and bytes from 0x80 up are left as they are or, when
 * narrowed, replaced with a warning.
 */
#include "util/String.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(StringTest, SplitKeepsEmptyPiecesAndJoinUndoesIt)
{
    struct Case
    {
        const char* text;
        util::StringList pieces;
    };
    // A text with n separators gives n + 1 pieces, so "," gives two empty ones and "" gives one,
    // never an empty list.
    const Case cases[] = {
        {"a,,b", {"a", "", "b"}}, {"a,", {"a", ""}}, {",a", {"", "a"}}, {"", {""}},
        {"abc", {"abc"}},         {",", {"", ""}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.pieces, util::Split(c.text, ',')) << c.text;
        EXPECT_EQ(c.text, util::Join(c.pieces, ",")) << c.text;
    }
    // An empty list joins to the same text as a list of one empty piece, so Split cannot give the
    // empty list back.
    EXPECT_EQ("", util::Join({}, "+"));
    EXPECT_EQ("a", util::Join({"a"}, "+"));
    EXPECT_EQ("a+b+c", util::Join({"a", "b", "c"}, "+"));
}

TEST(StringTest, PrefixAndSuffixTests)
{
    struct Case
    {
        const char* text;
        const char* part;
        bool starts, ends, startsNoCase, endsNoCase, equalsNoCase;
    };
    // An empty part starts and ends any text but equals only an empty one; a part longer than the
    // text never matches. The last row differs in case only under Latin-1, which must not count.
    const Case cases[] = {
        {"abc", "", true, true, true, true, false},
        {"", "", true, true, true, true, true},
        {"", "a", false, false, false, false, false},
        {"ab", "abc", false, false, false, false, false},
        {"abc", "ab", true, false, true, false, false},
        {"abc", "bc", false, true, false, true, false},
        {"Scene.PNG", ".png", false, false, false, true, false},
        {"Scenes/x", "scenes/", false, false, true, false, false},
        {"NaN", "nan", false, false, true, true, true},
        {"a\xE9", "A\xC9", false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.starts, util::StartsWith(c.text, c.part)) << c.text << " / " << c.part;
        EXPECT_EQ(c.ends, util::EndsWith(c.text, c.part)) << c.text << " / " << c.part;
        EXPECT_EQ(c.startsNoCase, util::StartsWithNoCase(c.text, c.part))
            << c.text << " / " << c.part;
        EXPECT_EQ(c.endsNoCase, util::EndsWithNoCase(c.text, c.part)) << c.text << " / " << c.part;
        EXPECT_EQ(c.equalsNoCase, util::EqualsNoCase(c.text, c.part)) << c.text << " / " << c.part;
    }
}

TEST(StringTest, CaseChangesOnlyAsciiLetters)
{
    EXPECT_EQ("abc-z", util::ToLower("ABC-Z"));
    EXPECT_EQ("ABC-Z", util::ToUpper("abc-z"));
    std::string high;
    for (int c = 0x80; c <= 0xFF; ++c)
        high += static_cast<char>(c);
    EXPECT_EQ(high, util::ToLower(high));
    EXPECT_EQ(high, util::ToUpper(high));
}

TEST(StringTest, CharactersWidenAsLatin1AndNarrowToAscii)
{
    EXPECT_EQ(char16_t(0x41), util::WidenChar('A'));
    EXPECT_EQ(char16_t(0x7F), util::WidenChar('\x7F'));
    // Where char is signed this byte is negative, and converting it directly would give 0xFFE9.
    EXPECT_EQ(char16_t(0xE9), util::WidenChar('\xE9'));
    EXPECT_EQ(char16_t(0xFF), util::WidenChar('\xFF'));

    testsupport::LogCapture cap;
    EXPECT_EQ('A', util::ToAnsiChar(0x41));
    EXPECT_EQ('\x7F', util::ToAnsiChar(0x7F));
    EXPECT_TRUE(cap.Entries().empty());
    EXPECT_EQ('?', util::ToAnsiChar(0xE9));
    ASSERT_EQ(1u, cap.Entries().size());
    EXPECT_EQ(logging::LOG_WARNING, cap.Entries()[0].level);
    EXPECT_EQ("Unicode character, ignored", cap.Entries()[0].text);
    // The first value past ASCII is replaced too, and logs a second warning of its own.
    EXPECT_EQ('?', util::ToAnsiChar(0x80));
    EXPECT_EQ(2u, cap.Entries().size());
}

} // namespace
