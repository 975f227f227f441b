// textout.h - text the host programs put before a person: messages that
// quote what a file or the command line held, with bytes a terminal would
// act on escaped; Windows-1252 text for a UTF-8 terminal; when to colour.
#pragma once

#include <string>
#include <string_view>

namespace host {

// text with every control byte (a tab too), DEL and every byte that is not
// part of valid UTF-8 written as \xHH; what a terminal shows as it stands.
std::string Printable(std::string_view text);

// Windows-1252 text (what the PC's files and registry hold) as UTF-8. The
// five bytes Windows-1252 leaves undefined, and the C1 controls they would
// be, come out as \xHH.
std::string Cp1252AsUtf8(std::string_view text);

// Whether the locale's character set (LC_ALL, LC_CTYPE, LANG) is UTF-8.
bool LocaleIsUtf8();

// --color=WHEN.
enum class ColorWhen { Auto, Always, Never };
// "auto", "always", "never" ("" for --color alone: always); throws UsageError.
ColorWhen ParseColorWhen(const std::string &when);
// auto colours for a terminal on stdout when NO_COLOR is empty or unset
// and TERM is not "dumb" (noColor and term are the variables, nullptr when
// unset).
bool UseColour(ColorWhen when, bool stdoutIsTerminal, const char *noColor, const char *term);

} // namespace host
