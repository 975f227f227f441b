// diff.cpp - the --diff rendering: unified diffs of text files (Myers'
// shortest edit script between the lines that differ), binary files by size
// and CRC-32, deleted key trees as REGEDIT4 text.
#include "diff.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string_view>

#include "textout.h"

namespace host {

using namespace sim;

namespace {

// Lines of context around each change, as diff -u gives.
constexpr size_t kContext = 3;

// Past this many differences between the changed middles of two files the
// middle is shown as wholly replaced: the search would cost more than the
// reader gains.
constexpr long kMaxEdits = 2000;

struct Colours {
    const char *header = "", *hunk = "", *removed = "", *added = "", *off = "";
};

// Where the diff goes and how: the stream, the colours, whether the PC's
// Windows-1252 text is shown as UTF-8; and what it showed, for the summary.
struct Pen {
    std::ostream &out;
    Colours c;
    bool utf8 = false;
    size_t created = 0, modified = 0, deleted = 0; // files
    size_t added = 0, removed = 0;                 // their lines
    size_t trees = 0, keys = 0;                    // key trees deleted, and keys in them

    std::string Text(std::string_view text) const { return utf8 ? Cp1252AsUtf8(text) : std::string(text); }
};

Colours ColoursFor(bool on)
{
    Colours c;
    if (on) {
        c.header = "\x1b[1m";
        c.hunk = "\x1b[36m";
        c.removed = "\x1b[31m";
        c.added = "\x1b[32m";
        c.off = "\x1b[0m";
    }
    return c;
}

// A file's lines, each with its line end; the last one may have none.
std::vector<std::string_view> Lines(const std::string &bytes)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t nl = bytes.find('\n', start);
        size_t end = nl == std::string::npos ? bytes.size() : nl + 1;
        lines.emplace_back(bytes.data() + start, end - start);
        start = end;
    }
    return lines;
}

enum class Op { Same, Removed, Added };

struct Edit {
    Op op;
    size_t a, b; // the line in the old file (for Same and Removed) and in the new (Same and Added)
};

// The shortest edit script from a to b (Myers, 1986), or false when it
// needs more than kMaxEdits edits.
bool ShortestEdits(const std::vector<std::string_view> &a, const std::vector<std::string_view> &b,
                   std::vector<Edit> &out)
{
    const long n = long(a.size()), m = long(b.size()), max = std::min(n + m, kMaxEdits);
    std::vector<long> v(size_t(2 * max + 3), 0);
    const long off = max + 1;
    std::vector<std::vector<long>> trace; // v over [-d, d] before step d
    long found = -1;
    for (long d = 0; d <= max && found < 0; ++d) {
        trace.emplace_back(v.begin() + (off - d), v.begin() + (off + d + 1));
        for (long k = -d; k <= d; k += 2) {
            long x = (k == -d || (k != d && v[size_t(off + k - 1)] < v[size_t(off + k + 1)]))
                         ? v[size_t(off + k + 1)]
                         : v[size_t(off + k - 1)] + 1;
            long y = x - k;
            while (x < n && y < m && a[size_t(x)] == b[size_t(y)])
                ++x, ++y;
            v[size_t(off + k)] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0)
        return false;
    // Walk back from the end through the saved rows.
    std::vector<Edit> edits;
    long x = n, y = m;
    for (long d = found; d > 0; --d) {
        const std::vector<long> &row = trace[size_t(d)]; // v before step d: indices -(d-1)..(d-1) at 1..
        auto at = [&](long k) { return row[size_t(k + d)]; };
        long k = x - y;
        bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
        long prevK = down ? k + 1 : k - 1;
        long prevX = at(prevK), prevY = prevX - prevK;
        while (x > prevX && y > prevY) {
            --x, --y;
            edits.push_back({Op::Same, size_t(x), size_t(y)});
        }
        if (down)
            edits.push_back({Op::Added, size_t(x), size_t(--y)});
        else
            edits.push_back({Op::Removed, size_t(--x), size_t(y)});
    }
    while (x > 0 && y > 0) {
        --x, --y;
        edits.push_back({Op::Same, size_t(x), size_t(y)});
    }
    out.insert(out.end(), edits.rbegin(), edits.rend());
    return true;
}

// Every line of a against every line of b: the common start and end as
// they are, the middle by the shortest edit script (or wholly replaced).
std::vector<Edit> Compare(const std::vector<std::string_view> &a, const std::vector<std::string_view> &b)
{
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    std::vector<Edit> edits;
    for (size_t i = 0; i < head; ++i)
        edits.push_back({Op::Same, i, i});
    std::vector<std::string_view> midA(a.begin() + long(head), a.end() - long(tail));
    std::vector<std::string_view> midB(b.begin() + long(head), b.end() - long(tail));
    std::vector<Edit> middle;
    if (!ShortestEdits(midA, midB, middle)) {
        middle.clear();
        for (size_t i = 0; i < midA.size(); ++i)
            middle.push_back({Op::Removed, i, 0});
        for (size_t j = 0; j < midB.size(); ++j)
            middle.push_back({Op::Added, midA.size(), j});
    }
    for (Edit e : middle)
        edits.push_back({e.op, e.a + head, e.b + head});
    for (size_t i = 0; i < tail; ++i)
        edits.push_back({Op::Same, a.size() - tail + i, b.size() - tail + i});
    return edits;
}

// One line as shown: the mark, the text without its line end (CR LF and
// LF alike), and a note when the file ends without one.
void WriteLine(Pen &p, char mark, std::string_view line)
{
    const Colours &c = p.c;
    const char *colour = mark == '-' ? c.removed : mark == '+' ? c.added : "";
    bool ended = !line.empty() && line.back() == '\n';
    if (ended)
        line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    p.out << colour << mark << p.Text(line) << (*colour ? c.off : "") << '\n';
    if (!ended)
        p.out << "\\ No newline at end of file\n";
}

// "start,count" of a hunk's side; an empty side names the line before it.
std::string Range(size_t first, size_t count)
{
    std::string s = std::to_string(count ? first + 1 : first);
    if (count != 1)
        s += "," + std::to_string(count);
    return s;
}

void WriteTextDiff(Pen &p, const std::string &before, const std::string &after)
{
    std::vector<std::string_view> a = Lines(before), b = Lines(after);
    std::vector<Edit> edits = Compare(a, b);
    size_t i = 0;
    while (i < edits.size()) {
        // The next change, and the hunk around it: changes closer than
        // twice the context share a hunk.
        while (i < edits.size() && edits[i].op == Op::Same)
            ++i;
        if (i == edits.size())
            break;
        size_t start = i >= kContext ? i - kContext : 0;
        size_t end = i;
        for (size_t same = 0; end < edits.size(); ++end) {
            same = edits[end].op == Op::Same ? same + 1 : 0;
            if (same > 2 * kContext)
                break;
        }
        // Trim the hunk's tail to the context.
        size_t last = end;
        while (last > start && edits[last - 1].op == Op::Same)
            --last;
        end = std::min(edits.size(), last + kContext);
        size_t aFirst = a.size(), bFirst = b.size(), aCount = 0, bCount = 0;
        for (size_t e = start; e < end; ++e) {
            if (edits[e].op != Op::Added) {
                aFirst = std::min(aFirst, edits[e].a);
                ++aCount;
            }
            if (edits[e].op != Op::Removed) {
                bFirst = std::min(bFirst, edits[e].b);
                ++bCount;
            }
        }
        if (!aCount)
            aFirst = edits[start].a;
        if (!bCount)
            bFirst = edits[start].b;
        p.out << p.c.hunk << "@@ -" << Range(aFirst, aCount) << " +" << Range(bFirst, bCount) << " @@" << p.c.off
              << '\n';
        for (size_t e = start; e < end; ++e) {
            const Edit &ed = edits[e];
            if (ed.op == Op::Same) {
                WriteLine(p, ' ', a[ed.a]);
            } else if (ed.op == Op::Removed) {
                WriteLine(p, '-', a[ed.a]);
                ++p.removed;
            } else {
                WriteLine(p, '+', b[ed.b]);
                ++p.added;
            }
        }
        i = end;
    }
}

std::string SizeAndSum(const std::optional<std::string> &bytes)
{
    if (!bytes)
        return "none";
    char sum[16];
    std::snprintf(sum, sizeof sum, "%08x", Crc32(*bytes));
    return std::to_string(bytes->size()) + " bytes, CRC-32 " + sum;
}

void WriteFileChange(Pen &p, const FileChange &f)
{
    bool created = f.kind == FileChange::Created, deleted = f.kind == FileChange::Deleted;
    ++(created ? p.created : deleted ? p.deleted : p.modified);
    std::ostream &out = p.out;
    out << p.c.header << "--- " << (created ? "(none)" : p.Text(f.path)) << p.c.off << '\n';
    out << p.c.header << "+++ " << (deleted ? "(none)" : p.Text(f.path)) << p.c.off << '\n';
    if (!f.before && !f.after) {
        out << "(the bytes were not kept)\n";
        return;
    }
    const std::string empty;
    const std::string &before = f.before ? *f.before : empty;
    const std::string &after = f.after ? *f.after : empty;
    if (LooksLikeText(before) && LooksLikeText(after))
        WriteTextDiff(p, before, after);
    else
        out << "binary: " << SizeAndSum(f.before) << " -> " << SizeAndSum(f.after) << '\n';
}

void WriteKeyDeletion(Pen &p, const KeyDeletion &d)
{
    ++p.trees;
    p.out << p.c.header << "--- " << p.Text(d.path) << p.c.off << '\n';
    p.out << p.c.header << "+++ (none)" << p.c.off << '\n';
    std::string text = d.Regedit4();
    if (text.empty()) {
        p.out << "(the tree was not kept)\n";
        return;
    }
    // Without the blank line that ends the last section.
    while (text.size() >= 4 && text.compare(text.size() - 4, 4, "\r\n\r\n") == 0)
        text.resize(text.size() - 2);
    for (std::string_view line : Lines(text)) {
        WriteLine(p, '-', line);
        p.keys += !line.empty() && line.front() == '[' ? 1 : 0;
    }
}

std::string Count(size_t n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// " 3 files changed (1 created, 2 modified), 9 lines added, 1 line removed,
// 2 key trees deleted (5 keys)"
void WriteSummary(const Pen &p)
{
    std::vector<std::string> parts;
    size_t files = p.created + p.modified + p.deleted;
    if (files) {
        std::string kinds;
        for (auto [n, kind] : {std::pair{p.created, "created"}, {p.modified, "modified"}, {p.deleted, "deleted"}})
            if (n)
                kinds += (kinds.empty() ? "" : ", ") + std::to_string(n) + " " + kind;
        parts.push_back(Count(files, "file", "files") + " changed (" + kinds + ")");
    }
    if (p.added || p.removed) {
        parts.push_back(Count(p.added, "line", "lines") + " added");
        parts.push_back(Count(p.removed, "line", "lines") + " removed");
    }
    if (p.trees)
        parts.push_back(Count(p.trees, "key tree", "key trees") + " deleted (" + Count(p.keys, "key", "keys") + ")");
    std::string line;
    for (const std::string &part : parts)
        line += (line.empty() ? " " : ", ") + part;
    p.out << (line.empty() ? " nothing changed" : line) << '\n';
}

} // namespace

bool LooksLikeText(const std::string &bytes)
{
    for (unsigned char ch : bytes)
        if (ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r' && ch != '\f' && ch != 0x1a)
            return false;
    return true;
}

uint32_t Crc32(const std::string &bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char ch : bytes) {
        crc ^= ch;
        for (int i = 0; i < 8; ++i)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void WriteDiff(std::ostream &out, const std::vector<FileChange> &files, const std::vector<KeyDeletion> &deletedKeys,
               DiffStyle style)
{
    Pen p{out, ColoursFor(style.colour), style.utf8};
    for (const FileChange &f : files)
        WriteFileChange(p, f);
    for (const KeyDeletion &d : deletedKeys)
        WriteKeyDeletion(p, d);
    WriteSummary(p);
}

} // namespace host
