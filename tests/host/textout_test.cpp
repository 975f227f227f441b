// textout_test.cpp - text put before a person: what is escaped, Windows-1252
// as UTF-8, and when the diff is coloured.
#include <gtest/gtest.h>

#include "options.h"
#include "textout.h"

namespace {

// Each row pairs raw bytes with what Printable shows. Bytes a terminal could act on (ESC, NUL,
// tab, CR, LF, DEL) become lower-case \xNN. So does every byte of a sequence that is not
// well-formed UTF-8. Well-formed UTF-8 and the backslash pass unchanged, but a C1 control stays
// escaped even when it arrives as two well-formed UTF-8 bytes.
TEST(TextOut, PrintableEscapesWhatATerminalWouldActOn)
{
    struct Row {
        std::string text, shown;
    };
    // The NUL row is built with an explicit length of 3, since a plain literal would end at the
    // NUL.
    const Row rows[] = {
        {"plain text, C:\\WINDOWS", "plain text, C:\\WINDOWS"},
        {"\x1b[2J", "\\x1b[2J"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
        {"\x7f", "\\x7f"},
        {"J\xC3\xB6rg \xE2\x82\xAC", "J\xC3\xB6rg \xE2\x82\xAC"},  // valid UTF-8 stays
        {"Gr\xFC\xDF", "Gr\\xfc\\xdf"},                             // Windows-1252 is not UTF-8
        {"\xC2\x9B" "31m", "\\xc2\\x9b31m"},                        // a C1 control, as UTF-8
        {"\xE2\x82", "\\xe2\\x82"},                                 // cut short
        {"\xC0\xAF", "\\xc0\\xaf"},                                 // not the shortest form
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},                        // a surrogate
        {"\xF5\x80\x80\x80", "\\xf5\\x80\\x80\\x80"},               // beyond U+10FFFF
    };
    for (const Row &r : rows)
        EXPECT_EQ(host::Printable(r.text), r.shown) << r.shown;
}

// Bytes below 0x80 stay as they are. Bytes 0xA0 to 0xFF take the code point of the same value, so
// 0xFF, binary 11 111111, becomes 110 00011 10 111111, which is C3 BF. Bytes 0x80 to 0x9F take
// their Windows-1252 characters and may need three bytes. The five undefined bytes are escaped as
// Printable does.
TEST(TextOut, Windows1252BecomesUtf8)
{
    struct Row {
        std::string text, utf8;
    };
    const Row rows[] = {
        {"ASCII stays", "ASCII stays"},
        {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
        {"\x80\x99\x9F", "\xE2\x82\xAC\xE2\x84\xA2\xC5\xB8"},
        {"\x81\x8D\x8F\x90\x9D", "\\x81\\x8d\\x8f\\x90\\x9d"}, // undefined in Windows-1252
    };
    for (const Row &r : rows)
        EXPECT_EQ(host::Cp1252AsUtf8(r.text), r.utf8) << r.utf8;
}

// Under Auto, colour needs a terminal, NO_COLOR unset or empty, and a TERM other than dumb; an
// unset TERM does not block it. Always and Never ignore all three.
TEST(TextOut, ColourRules)
{
    using host::ColorWhen;
    struct Row {
        const char *what;
        ColorWhen when;
        bool terminal;
        // nullptr stands for an environment variable that is not set.
        const char *noColor, *term;
        bool colour;
    };
    const Row rows[] = {
        {"auto at a terminal", ColorWhen::Auto, true, nullptr, "xterm", true},
        {"auto into a pipe (| less -R)", ColorWhen::Auto, false, nullptr, "xterm", false},
        {"auto with NO_COLOR set", ColorWhen::Auto, true, "1", "xterm", false},
        {"auto with NO_COLOR empty", ColorWhen::Auto, true, "", "xterm", true},
        {"auto on a dumb terminal", ColorWhen::Auto, true, nullptr, "dumb", false},
        {"auto without TERM", ColorWhen::Auto, true, nullptr, nullptr, true},
        {"always into a pipe, NO_COLOR and all", ColorWhen::Always, false, "1", "dumb", true},
        {"never at a terminal", ColorWhen::Never, true, nullptr, "xterm", false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(host::UseColour(r.when, r.terminal, r.noColor, r.term), r.colour) << r.what;
    // A bare --color means Always, and an unknown word is a usage error rather than a fallback.
    EXPECT_EQ(host::ParseColorWhen(""), ColorWhen::Always); // --color alone
    EXPECT_EQ(host::ParseColorWhen("auto"), ColorWhen::Auto);
    EXPECT_EQ(host::ParseColorWhen("never"), ColorWhen::Never);
    EXPECT_THROW(host::ParseColorWhen("yes"), host::UsageError);
}

} // namespace
