// regedit4.h - the REGEDIT4 text form of the simulated registry, read and
// written in pieces so that a large export never has to sit in memory
// whole next to the tree it describes.
//
// The text: "REGEDIT4" as the first non-empty line, [ROOT\path] sections,
// "name"= / @= lines with "text" (\\ and \" the only escapes),
// dword:XXXXXXXX, hex:aa,bb and hex(N):aa,bb, or - to delete the value; a
// trailing backslash continues a line (not a comment or a section header),
// leading blanks of the continuation ignored; ';' comments and blank lines
// are skipped; [-ROOT\path] deletes a tree. A section creates its key and
// missing parents. CR LF or LF line ends. A malformed line throws a
// MachineError with its line number (the first line of a continued one);
// the caller names the file. A text that stops inside a string, a section
// name or a value continued onto a next line (its last line ends in a
// backslash, or its last hex byte is followed by a comma but no line end)
// is refused as cut short.
//
// Written: "REGEDIT4", a blank line, then every key as a section (empty
// keys too), depth first in enumeration order, values in their order, CR LF
// line ends, a blank line after each section. The roots come in the order
// they were first named or given keys; a root once named is written even
// when empty. A REG_SZ that "text" can't carry exactly (no single
// terminating NUL, or a control character other than tab inside) is written
// as hex(1):; long hex data is folded as regedit folds it.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "registry.h"

namespace sim {

// Merges REGEDIT4 text into a registry, fed in pieces split anywhere.
class Regedit4Reader {
public:
    explicit Regedit4Reader(Registry &registry);
    // A reader that keeps nothing: it reads the text as the other does and
    // refuses what that one refuses, so a text can be checked before it
    // becomes a machine's registry.reg, in the memory of a line or two.
    Regedit4Reader();
    ~Regedit4Reader();
    void Feed(std::string_view piece);
    void Finish(); // the end of the text: a last line without a line end, the header check

private:
    struct Parser;
    std::unique_ptr<Parser> parser_;
    std::string partial_; // a physical line cut by the end of a piece
};

void LoadRegedit4(Registry &registry, std::string_view text);
void LoadRegedit4(Registry &registry, std::istream &in); // reads in pieces

// Writes the whole registry, a piece at a time.
void SaveRegedit4(const Registry &registry, std::ostream &out);
std::string SaveRegedit4(const Registry &registry);

// The sections of one key and everything below it, the key named `path`
// (a deleted tree, shown as what it held).
std::string Regedit4Sections(const RegKey &key, const std::string &path);

} // namespace sim
