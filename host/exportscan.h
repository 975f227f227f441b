// exportscan.h - one pass over a registry export as Windows 95/98's regedit
// writes it (REGEDIT4), line by line, without building the registry.
//
// The importer needs a handful of keys out of an export of 5 to 15 MB, so
// the scan reads the text in blocks, hands every [section] to a visitor,
// and decodes value lines only in the sections the visitor asks for.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The scan reads the text in blocks of this size: a 15 MB export takes some
// sixty reads, and the scan's memory does not grow with the file.
constexpr size_t kScanBlock = 256 * 1024;

// What the scan is told about, in the order of the file.
class ExportVisitor {
public:
    virtual ~ExportVisitor() = default;
    // A [ROOT\path] section (deleting is set for [-ROOT\path]); return true
    // to be given the section's values. line is its line number.
    virtual bool Section(std::string_view path, bool deleting, int line) = 0;
    // A value of a section that Section asked for: the name unescaped (""
    // for @) and the data as written after the '=', a continued line's
    // parts joined.
    virtual void Value(std::string_view name, std::string_view data, int line) = 0;
};

// The shape of the file as a whole.
struct ExportShape {
    bool unicode = false;     // starts with FF FE: a later regedit's export; nothing else is scanned
    bool header = false;      // the first non-empty line is REGEDIT4
    std::string firstLine;    // the first non-empty line, when it is neither REGEDIT4 nor a section
    size_t sections = 0;      // [HKEY_...] section lines, deleting ones included
    size_t lines = 0;         // physical lines
    size_t crlfLines = 0;     // of them, ended with CR LF
    size_t bytes = 0;
};

// Scan the export; a line the scan does not understand is passed over (the
// simulated PC's REGEDIT4 reader, which loads the file later, says where it
// is malformed).
ExportShape ScanExport(std::istream &in, ExportVisitor &visitor);

// The text of a "text" value as written in an export (\\ and \" unescaped);
// nothing when the data is not a quoted text.
std::optional<std::string> QuotedText(std::string_view data);

} // namespace host
