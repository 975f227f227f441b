// regedit4.cpp - REGEDIT4 text in and out of the simulated registry.
//
// Reading goes a physical line at a time over pieces of the text, so a
// file is read in blocks and never held whole; a section that shares the
// start of its path with the one before reuses those keys instead of
// looking them up again (an export lists a key's subkeys one after the
// other). Writing fills a block and hands it on. Save() writes what Load()
// reads back to the same tree, byte for byte in every value's data.
#include "regedit4.h"

#include <istream>
#include <ostream>

#include "ascii.h"
#include "sim.h"

namespace sim {

namespace {

// Regedit folds hex data so that a line holds at most this many characters
// before its continuation backslash (25 bytes on each continuation line).
constexpr size_t kHexColumns = 77;

// Reads and writes go in blocks of this size.
constexpr size_t kBlock = 64 * 1024;

[[noreturn]] void Malformed(int line, const std::string &what)
{
    throw MachineError{what, "", line};
}

// What a text that stops short says: a line without its line end at the
// very end of the text, cut inside what it was writing.
const char kCutInString[] = "the file ends inside a string: it was cut short";
const char kCutInSection[] = "the file ends inside a section name: it was cut short";
const char kCutInValue[] = "the file ends inside a value that goes on to the next line: it was cut short";

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// 1..8 hex digits, nothing else.
bool ParseHexNumber(std::string_view s, DWORD &out)
{
    unsigned long v;
    if (!ParseHex(s, 0xFFFFFFFFul, v))
        return false;
    out = DWORD(v);
    return true;
}

// A quoted text at the start of s: its unescaped content, and s moved past
// the closing quote. atEnd: the line is the text's last and has no line end.
void ParseQuoted(std::string_view &s, std::string &out, int line, bool atEnd)
{
    out.clear();
    size_t i = 1; // past the opening quote
    for (;;) {
        size_t plain = i;
        while (plain < s.size() && s[plain] != '"' && s[plain] != '\\')
            ++plain;
        out.append(s.data() + i, plain - i);
        i = plain;
        if (i >= s.size())
            Malformed(line, atEnd ? kCutInString : "unterminated string");
        char c = s[i++];
        if (c == '"')
            break;
        if (i >= s.size())
            Malformed(line, atEnd ? kCutInString : "unterminated string");
        char e = s[i++];
        if (e != '\\' && e != '"')
            Malformed(line, std::string("bad escape \\") + e + " in string (write \\\\ for a backslash)");
        out += e;
    }
    s.remove_prefix(i);
}

// "aa,bb,..." (blanks allowed around the bytes); empty is no bytes.
void ParseHexBytes(std::string_view s, std::string &out, int line, bool atEnd)
{
    out.clear();
    out.reserve(s.size() / 3 + 1);
    size_t i = 0, n = s.size();
    while (i < n && IsBlank(s[i]))
        ++i;
    if (i == n)
        return;
    for (;;) {
        while (i < n && IsBlank(s[i]))
            ++i;
        int hi = i < n ? HexDigit(s[i]) : -1;
        if (hi < 0)
            Malformed(line, atEnd && i == n ? kCutInValue : "bad hex data (expected a byte such as 0a)");
        ++i;
        int lo = i < n ? HexDigit(s[i]) : -1;
        int byte = hi;
        if (lo >= 0) {
            byte = hi * 16 + lo;
            ++i;
        }
        out += static_cast<char>(byte);
        while (i < n && IsBlank(s[i]))
            ++i;
        if (i == n)
            return;
        if (s[i] != ',')
            Malformed(line, "bad hex data (bytes are separated by commas)");
        ++i;
    }
}

// Splits "ROOT\rest" into its root name and the rest.
void SplitRoot(std::string_view full, std::string_view &root, std::string_view &rest)
{
    size_t slash = full.find('\\');
    root = full.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : full.substr(slash + 1);
}

} // namespace

// --- Reading ----------------------------------------------------------------

// One logical line at a time: sections and values. Without a registry it
// only checks the text, keeping nothing.
struct Regedit4Reader::Parser {
    explicit Parser(Registry *r) : reg(r) {}
    Registry *reg;
    Registry roots; // the root names, when only checking
    RegKey *current = nullptr;
    bool inKeySection = false; // a [ROOT\path] section is open (current is its key when loading)
    bool inDeletedSection = false;
    RegValue value;
    std::string scratch; // a name or data being parsed; copied out at its size

    // The keys of the last section's path: keys[0] its root, keys[i] the
    // key after its i-th component (named names[i - 1]).
    std::vector<RegKey *> keys;
    std::vector<std::string> names;

    // Line state.
    std::string logical;  // a line with its continuations joined
    int logicalStart = 0; // its first physical line
    bool continuing = false;
    bool header = false;
    int lineNo = 0;
    bool atEnd = false; // the line now read is the text's last, without a line end

    // The key of a section path, made with its missing parents; the keys
    // the last section shares are taken as they are.
    RegKey *Key(RegKey *root, std::string_view rest)
    {
        if (keys.empty() || keys[0] != root) {
            reg->NoteRoot(root);
            keys.assign(1, root);
            names.clear();
        }
        size_t depth = 0; // components matched or made so far
        size_t start = 0;
        while (start <= rest.size()) {
            size_t end = rest.find('\\', start);
            if (end == std::string_view::npos)
                end = rest.size();
            std::string_view c = rest.substr(start, end - start);
            start = end + 1;
            if (c.empty())
                continue;
            if (depth < names.size() && EqualNoCase(names[depth], c)) {
                ++depth;
                continue;
            }
            keys.resize(depth + 1);
            names.resize(depth);
            keys.push_back(keys.back()->Create(c));
            names.emplace_back(c);
            ++depth;
        }
        keys.resize(depth + 1);
        names.resize(depth);
        return keys.back();
    }

    // A key leaves the reader's hands: no room kept for more values.
    void Leave()
    {
        if (current && current->values.capacity() > current->values.size())
            current->values.shrink_to_fit();
    }

    void Section(std::string_view line, int n)
    {
        if (line.size() < 2 || line.back() != ']')
            Malformed(n, atEnd ? kCutInSection : "bad section header (expected [ROOT\\path])");
        std::string_view inner = line.substr(1, line.size() - 2);
        bool deleting = !inner.empty() && inner.front() == '-';
        if (deleting)
            inner.remove_prefix(1);
        std::string_view root, rest;
        SplitRoot(inner, root, rest);
        RegKey *rootKey = (reg ? reg : &roots)->Root(root);
        if (!rootKey)
            Malformed(n, "unknown root key \"" + std::string(root) + "\"");
        Leave();
        inKeySection = !deleting;
        inDeletedSection = deleting;
        current = nullptr;
        if (deleting) {
            if (rest.find_first_not_of('\\') == std::string_view::npos)
                Malformed(n, "a root key can't be deleted");
            keys.clear(); // the tree may hold the keys kept
            if (reg)
                reg->DeletePath(inner);
            return;
        }
        if (reg)
            current = Key(rootKey, rest);
    }

    void Value(std::string_view line, int n)
    {
        if (!inKeySection)
            Malformed(n, inDeletedSection ? "value line in a deleting section" : "value line before any section");
        if (line.front() == '@') {
            value.name.clear();
            line.remove_prefix(1);
        } else {
            ParseQuoted(line, scratch, n, atEnd);
            value.name.assign(scratch);
        }
        line = Trim(line);
        if (line.empty() || line.front() != '=')
            Malformed(n, "expected = after the value name");
        line = Trim(line.substr(1));

        // Parsed into the scratch buffer, which grows as it likes, and copied
        // out at its size: a registry is mostly these strings.
        std::string &data = scratch;
        if (line == "-") {
            if (current)
                current->RemoveValue(value.name);
            return;
        }
        if (!line.empty() && line.front() == '"') {
            ParseQuoted(line, data, n, atEnd);
            if (!Trim(line).empty())
                Malformed(n, "text after the closing quote");
            value.type = REG_SZ;
            data += '\0';
        } else if (StartsWithNoCase(line, "dword:")) {
            DWORD d;
            if (!ParseHexNumber(Trim(line.substr(6)), d))
                Malformed(n, "bad dword (expected dword:XXXXXXXX, 1 to 8 hex digits)");
            value.type = REG_DWORD;
            data.assign(4, '\0');
            for (int i = 0; i < 4; ++i)
                data[i] = static_cast<char>((d >> (8 * i)) & 0xff);
        } else if (StartsWithNoCase(line, "hex:")) {
            value.type = REG_BINARY;
            ParseHexBytes(line.substr(4), data, n, atEnd);
        } else if (StartsWithNoCase(line, "hex(")) {
            size_t close = line.find("):");
            if (close == std::string_view::npos || !ParseHexNumber(line.substr(4, close - 4), value.type))
                Malformed(n, "bad hex type (expected hex(N):aa,bb with N in hex)");
            ParseHexBytes(line.substr(close + 2), data, n, atEnd);
        } else {
            Malformed(n, "bad value (expected \"text\", dword:, hex:, hex(N): or -)");
        }
        if (!current)
            return; // only checking
        value.data.assign(data);
        current->SetValue(std::move(value));
        value = RegValue();
    }

    void Logical(std::string_view line, int n)
    {
        char c = line.front();
        if (c == '[')
            Section(line, n);
        else if (c == '"' || c == '@')
            Value(line, n);
        else
            Malformed(n, "expected a [section], a \"name\"= or @= line, or a ; comment");
    }

    void Physical(std::string_view physical)
    {
        ++lineNo;
        if (lineNo == 1 && physical.substr(0, 3) == "\xEF\xBB\xBF")
            physical.remove_prefix(3); // a stray UTF-8 mark
        if (!physical.empty() && physical.back() == '\r')
            physical.remove_suffix(1);
        std::string_view line = Trim(physical);

        if (!header) {
            if (line.empty())
                return;
            if (line != "REGEDIT4")
                Malformed(lineNo, "missing REGEDIT4 header (the first line that is not blank must be REGEDIT4)");
            header = true;
            return;
        }
        if (!continuing) {
            if (line.empty() || line.front() == ';')
                return;
            logicalStart = lineNo;
            // A section header never continues: a key name can't end in a backslash.
            if (line.back() != '\\' || line.front() == '[') {
                Logical(line, logicalStart);
                return;
            }
            logical.assign(line.data(), line.size());
        } else {
            logical.append(line.data(), line.size());
        }
        if (!logical.empty() && logical.back() == '\\' && logical.front() != '[') {
            logical.pop_back();
            continuing = true;
            return;
        }
        continuing = false;
        Logical(logical, logicalStart);
    }

    void End()
    {
        if (!header)
            Malformed(lineNo ? lineNo : 1, "missing REGEDIT4 header");
        if (continuing)
            Malformed(logicalStart, kCutInValue);
        Leave();
    }
};

Regedit4Reader::Regedit4Reader(Registry &registry) : parser_(std::make_unique<Parser>(&registry)) {}

Regedit4Reader::Regedit4Reader() : parser_(std::make_unique<Parser>(nullptr)) {}

Regedit4Reader::~Regedit4Reader() = default;

void Regedit4Reader::Feed(std::string_view piece)
{
    size_t pos = 0;
    if (!partial_.empty()) {
        size_t nl = piece.find('\n');
        if (nl == std::string_view::npos) {
            partial_.append(piece.data(), piece.size());
            return;
        }
        partial_.append(piece.data(), nl);
        parser_->Physical(partial_);
        partial_.clear();
        pos = nl + 1;
    }
    for (;;) {
        size_t nl = piece.find('\n', pos);
        if (nl == std::string_view::npos)
            break;
        parser_->Physical(piece.substr(pos, nl - pos));
        pos = nl + 1;
    }
    partial_.append(piece.data() + pos, piece.size() - pos);
}

void Regedit4Reader::Finish()
{
    if (!partial_.empty()) {
        parser_->atEnd = true;
        parser_->Physical(partial_);
        partial_.clear();
    }
    parser_->End();
}

void LoadRegedit4(Registry &registry, std::string_view text)
{
    Regedit4Reader reader(registry);
    reader.Feed(text);
    reader.Finish();
}

void LoadRegedit4(Registry &registry, std::istream &in)
{
    Regedit4Reader reader(registry);
    std::string block(kBlock, '\0');
    while (in) {
        in.read(&block[0], std::streamsize(block.size()));
        reader.Feed(std::string_view(block.data(), size_t(in.gcount())));
    }
    reader.Finish();
}

void Registry::Load(const std::string &text) { LoadRegedit4(*this, text); }

// --- Writing ----------------------------------------------------------------

namespace {

const char kHex[] = "0123456789abcdef";

// Text collected a block at a time, handed to a stream when one is given.
struct Writer {
    std::string out;
    std::ostream *stream = nullptr;

    void Flush()
    {
        if (stream) {
            stream->write(out.data(), std::streamsize(out.size()));
            out.clear();
        }
    }
    void MaybeFlush()
    {
        if (stream && out.size() >= kBlock)
            Flush();
    }
};

// A REG_SZ can be written as "text" when reading it back gives the same
// bytes: one terminating NUL, and no byte inside that a line can't carry.
bool QuotableString(const std::string &d)
{
    if (d.empty() || d.back() != '\0')
        return false;
    for (size_t i = 0; i + 1 < d.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(d[i]);
        if (c < 0x20 && c != '\t')
            return false;
    }
    return true;
}

void AppendEscaped(std::string &out, std::string_view s)
{
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
}

void AppendHexBytes(std::string &out, const std::string &d, size_t lineStart)
{
    for (size_t i = 0; i < d.size(); ++i) {
        if (i > 0 && out.size() - lineStart + 3 > kHexColumns) {
            out += "\\\r\n  ";
            lineStart = out.size() - 2;
        }
        unsigned char c = static_cast<unsigned char>(d[i]);
        out += kHex[c >> 4];
        out += kHex[c & 15];
        if (i + 1 < d.size())
            out += ',';
    }
}

void AppendValue(std::string &out, const RegValue &v)
{
    size_t lineStart = out.size();
    if (v.name.empty()) {
        out += '@';
    } else {
        out += '"';
        AppendEscaped(out, v.name);
        out += '"';
    }
    out += '=';
    if (v.type == REG_SZ && QuotableString(v.data)) {
        out += '"';
        AppendEscaped(out, std::string_view(v.data.data(), v.data.size() - 1));
        out += '"';
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        DWORD d = 0;
        for (int i = 3; i >= 0; --i)
            d = (d << 8) | static_cast<unsigned char>(v.data[i]);
        out += "dword:";
        for (int shift = 28; shift >= 0; shift -= 4)
            out += kHex[(d >> shift) & 15];
    } else {
        if (v.type == REG_BINARY) {
            out += "hex:";
        } else {
            out += "hex(";
            char num[9];
            int n = 0;
            DWORD t = v.type;
            do {
                num[n++] = kHex[t & 15];
                t >>= 4;
            } while (t);
            while (n)
                out += num[--n];
            out += "):";
        }
        AppendHexBytes(out, v.data, lineStart);
    }
    out += "\r\n";
}

// A key's section and those of its subkeys, depth first; path is the key's.
void AppendKey(Writer &w, const RegKey &key, std::string &path)
{
    w.out += '[';
    w.out += path;
    w.out += "]\r\n";
    for (const RegValue &v : key.values)
        AppendValue(w.out, v);
    w.out += "\r\n";
    w.MaybeFlush();
    for (const auto &sub : key.subkeys) {
        size_t keep = path.size();
        path += '\\';
        path += sub->name;
        AppendKey(w, *sub, path);
        path.resize(keep);
    }
}

void Write(const Registry &registry, Writer &w)
{
    w.out += "REGEDIT4\r\n\r\n";
    std::string path;
    path.reserve(512);
    for (const RegKey *root : registry.SavedRoots()) {
        path = root->name;
        AppendKey(w, *root, path);
    }
    w.Flush();
}

} // namespace

void SaveRegedit4(const Registry &registry, std::ostream &out)
{
    Writer w;
    w.stream = &out;
    w.out.reserve(kBlock + 4096);
    Write(registry, w);
}

std::string SaveRegedit4(const Registry &registry)
{
    Writer w;
    w.out.reserve(64 * 1024);
    Write(registry, w);
    return std::move(w.out);
}

std::string Registry::Save() const { return SaveRegedit4(*this); }

std::string Regedit4Sections(const RegKey &key, const std::string &path)
{
    Writer w;
    std::string p = path;
    AppendKey(w, key, p);
    return std::move(w.out);
}

std::string KeyDeletion::Regedit4() const { return tree ? Regedit4Sections(*tree, path) : std::string(); }

} // namespace sim
