// textout.cpp - escaping, Windows-1252 as UTF-8, and the colour rules.
#include "textout.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <cstring>

#include "options.h"

namespace host {

namespace {

void AppendEscaped(std::string &out, unsigned char c)
{
    static const char hex[] = "0123456789abcdef";
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 15];
}

// The length of the valid UTF-8 sequence at text[i], or 0.
size_t Utf8Length(std::string_view text, size_t i)
{
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c >= 0xF0 ? (c <= 0xF4 ? 4 : 0) : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (n == 0 || i + n > text.size())
        return 0;
    uint32_t code = c & (0x7F >> n);
    for (size_t k = 1; k < n; k++) {
        unsigned char t = static_cast<unsigned char>(text[i + k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (t & 0x3F);
    }
    bool shortest = (n == 3 && code >= 0x800) || (n == 4 && code >= 0x10000) || n == 2;
    bool c1 = n == 2 && code < 0xA0; // U+0080..U+009F: controls a terminal acts on
    bool valid = code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    return shortest && valid && !c1 ? n : 0;
}

void AppendUtf8(std::string &out, uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Windows-1252's 0x80..0x9F; 0 where it defines none.
const uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

std::string Printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
            ++i;
        } else if (size_t n = c >= 0x80 ? Utf8Length(text, i) : 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            AppendEscaped(out, c);
            ++i;
        }
    }
    return out;
}

std::string Cp1252AsUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (unsigned char c : text) {
        if (c < 0x80)
            out += char(c);
        else if (c >= 0xA0)
            AppendUtf8(out, c);
        else if (kHigh[c - 0x80])
            AppendUtf8(out, kHigh[c - 0x80]);
        else
            AppendEscaped(out, c);
    }
    return out;
}

bool LocaleIsUtf8()
{
    // A locale of its own, so that the process's (the "C" locale, which
    // the rest of the program relies on) stays as it is.
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return false;
    const char *codeset = nl_langinfo_l(CODESET, locale);
    bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    freelocale(locale);
    return utf8;
}

ColorWhen ParseColorWhen(const std::string &when)
{
    if (when.empty() || when == "always")
        return ColorWhen::Always;
    if (when == "auto")
        return ColorWhen::Auto;
    if (when == "never")
        return ColorWhen::Never;
    throw UsageError{"--color takes auto, always or never, not \"" + Printable(when) + "\""};
}

bool UseColour(ColorWhen when, bool stdoutIsTerminal, const char *noColor, const char *term)
{
    if (when != ColorWhen::Auto)
        return when == ColorWhen::Always;
    bool refused = noColor && *noColor;
    bool dumb = term && std::strcmp(term, "dumb") == 0;
    return stdoutIsTerminal && !refused && !dumb;
}

} // namespace host
