// exportcheck.cpp - an export through the simulated PC's REGEDIT4 reader.
#include "exportcheck.h"

#include <istream>

#include "regedit4.h"
#include "sim.h"

namespace host {

using namespace sim;

namespace {

// The export is read in pieces of this size, and StartOf sees only the first piece, so a text
// whose first meaningful line lies beyond 64 KiB counts as starting with a header.
constexpr size_t kBlock = 64 * 1024;
// The REGEDIT4 line and a blank line, fed ahead of an export that lost its header; kHeaderLines
// counts these two so that the reader's line numbers can be shifted back.
const char kHeader[] = "REGEDIT4\r\n\r\n";
constexpr int kHeaderLines = 2;

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // A trailing '\r' is stripped as well, so that a CR LF line still compares equal to
    // "REGEDIT4".
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

enum class Start { Header, Sections, Other };

// How the text starts, as the import's scan sees it: its first line that
// is neither blank nor a ; comment (after a stray UTF-8 mark).
Start StartOf(std::string_view text)
{
    // FF FE begins a UTF-16 export, which is never read here.
    if (text.substr(0, 2) == "\xFF\xFE")
        return Start::Other;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = Trimmed(text.substr(0, nl));
        // A last line with no '\n' consumes the rest of the text.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (line.empty() || line.front() == ';')
            continue;
        return line == "REGEDIT4" ? Start::Header : line.front() == '[' ? Start::Sections : Start::Other;
    }
    return Start::Header; // nothing but blanks: the scan says what is missing
}

} // namespace

void CheckExport(std::istream &in, const std::string &name)
{
    std::string block(kBlock, '\0');
    in.read(&block[0], std::streamsize(block.size()));
    block.resize(size_t(in.gcount()));
    Start start = StartOf(block);
    if (start == Start::Other)
        return;
    const int added = start == Start::Sections ? kHeaderLines : 0;
    Regedit4Reader reader;
    // Counting each '\n' from 1 gives the number of the final unended line, for example 2 for
    // "a\nb".
    int lines = 1;
    // Starting at '\n' lets an empty export pass the cut-short check.
    char last = '\n';
    try {
        if (added)
            reader.Feed(kHeader);
        while (!block.empty()) {
            reader.Feed(block);
            for (char c : block)
                lines += c == '\n';
            // This is safe because the loop runs only while the block holds bytes.
            last = block.back();
            // The resize after the previous read shrank the block to what was read, so it is grown
            // back before the next read.
            block.resize(kBlock);
            in.read(&block[0], std::streamsize(block.size()));
            block.resize(size_t(in.gcount()));
        }
        reader.Finish();
    } catch (MachineError &e) {
        throw MachineError{e.message, name, e.line - added};
    }
    if (last != '\n')
        throw MachineError{"the last line has no line end: the export was cut short (regedit ends every line "
                           "with one); copy it again",
                           name, lines};
}

} // namespace host
