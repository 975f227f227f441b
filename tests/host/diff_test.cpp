// diff_test.cpp - --diff: what a run did to files and keys, as a person reads it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "diff.h"
#include "host.h"
#include "programs.h"
#include "sim.h"

namespace fs = std::filesystem;

namespace {

// The diff, and apart from it the line that sums it up, which ends it.
struct Shown {
    std::string diff, summary;
};

Shown Write(const std::vector<sim::FileChange> &files, const std::vector<sim::KeyDeletion> &keys = {},
            host::DiffStyle style = {})
{
    std::ostringstream out;
    host::WriteDiff(out, files, keys, style);
    std::string all = out.str();
    // The search for the summary's start begins at size()-2, which skips the newline that ends the
    // output. It finds the newline before the last line, and +1 steps past it. Example: "x\n s\n"
    // has size 5, so rfind('\n', 3) gives 1, and the split is diff "x\n" and summary " s\n".
    size_t last = all.rfind('\n', all.size() - 2) + 1;
    return {all.substr(0, last), all.substr(last)};
}

// Gives the diff alone, without its summary line, and uncoloured unless colour is asked for. The
// table tests compare this against whole expected texts.
std::string Diff(const std::vector<sim::FileChange> &files, const std::vector<sim::KeyDeletion> &keys = {},
                 bool colour = false)
{
    host::DiffStyle style;
    style.colour = colour;
    return Write(files, keys, style).diff;
}

// A nullopt before or after stands for a side with no bytes to show. That is the missing side of a
// created or deleted file, or both sides when the bytes were not kept.
sim::FileChange Change(sim::FileChange::Kind kind, const std::string &path, std::optional<std::string> before,
                       std::optional<std::string> after)
{
    sim::FileChange c;
    c.kind = kind;
    c.path = path;
    c.before = std::move(before);
    c.after = std::move(after);
    return c;
}

// "a\r\nb\r\n..." from "ab...".
std::string CrLfLines(const std::string &letters)
{
    // Each letter becomes a line of its own ending in CR LF, so an empty string gives an empty
    // file.
    std::string s;
    for (char c : letters)
        s += std::string(1, c) + "\r\n";
    return s;
}

TEST(HostDiff, FilesShowAsUnifiedDiffsOrSizesAndSums)
{
    using K = sim::FileChange;
    struct Row {
        const char *what;
        sim::FileChange change;
        std::string shown;
    };
    const Row rows[] = {
        {"a line changed in the middle of a CR LF file",
         Change(K::Modified, "C:\\A.INF", CrLfLines("abcdefghij"), CrLfLines("abcdeFghij")),
         "--- C:\\A.INF\n+++ C:\\A.INF\n@@ -3,7 +3,7 @@\n c\n d\n e\n-f\n+F\n g\n h\n i\n"},
        {"changes far apart are two hunks, near ones one",
         Change(K::Modified, "C:\\B.INF", CrLfLines("abcdefghijklmnopqrst"), CrLfLines("Xbcdefghijklmnopqr1st")),
         "--- C:\\B.INF\n+++ C:\\B.INF\n@@ -1,4 +1,4 @@\n-a\n+X\n b\n c\n d\n"
         "@@ -16,5 +16,6 @@\n p\n q\n r\n+1\n s\n t\n"},
        {"lines added where none were, LF line ends",
         Change(K::Modified, "C:\\C.INF", std::string("[A]\nx=1\n\n[B]\n"), std::string("[A]\nx=1\ny=2\n\n[B]\n")),
         "--- C:\\C.INF\n+++ C:\\C.INF\n@@ -1,4 +1,5 @@\n [A]\n x=1\n+y=2\n \n [B]\n"},
        {"a created text file", Change(K::Created, "C:\\NEW.INF", std::nullopt, CrLfLines("xy")),
         "--- (none)\n+++ C:\\NEW.INF\n@@ -0,0 +1,2 @@\n+x\n+y\n"},
        {"a deleted text file without a last line end",
         Change(K::Deleted, "C:\\OLD.INF", std::string("one\r\ntwo"), std::nullopt),
         "--- C:\\OLD.INF\n+++ (none)\n@@ -1,2 +0,0 @@\n-one\n-two\n\\ No newline at end of file\n"},
        {"a binary file: sizes and CRC-32",
         Change(K::Modified, "C:\\K.MPD", std::string("MZ\0\1", 4), std::string("123456789")),
         "--- C:\\K.MPD\n+++ C:\\K.MPD\nbinary: 4 bytes, CRC-32 " +
             [] {
                 // The expected CRC of the 4-byte file is computed here with the same Crc32 and
                 // formatted as 8 zero-padded lowercase hex digits. Only the "123456789" value is
                 // fixed as a literal.
                 char s[9];
                 std::snprintf(s, sizeof s, "%08x", host::Crc32(std::string("MZ\0\1", 4)));
                 return std::string(s);
             }() +
             " -> 9 bytes, CRC-32 cbf43926\n"},
        {"a deleted binary file", Change(K::Deleted, "C:\\GONE.VXD", std::string("\0", 1), std::nullopt),
         "--- C:\\GONE.VXD\n+++ (none)\nbinary: 1 bytes, CRC-32 d202ef8d -> none\n"},
        {"bytes not kept", Change(K::Modified, "C:\\X", std::nullopt, std::nullopt),
         "--- C:\\X\n+++ C:\\X\n(the bytes were not kept)\n"},
    };
    // Each row is diffed alone, and Diff drops the summary, so only the file's own block is
    // compared.
    for (const Row &r : rows)
        EXPECT_EQ(Diff({r.change}), r.shown) << r.what;

    // The check value of CRC-32.
    EXPECT_EQ(host::Crc32("123456789"), 0xCBF43926u);
    // A tab, CR LF and a trailing 0x1a byte still count as text, while a NUL byte makes the data
    // binary.
    EXPECT_TRUE(host::LooksLikeText("[Version]\r\n\tx=1\x1a"));
    EXPECT_FALSE(host::LooksLikeText(std::string("MZ\0", 3)));
}

// Whatever the edits, the hunks give back both files: context and removed
// lines are the old file's, context and added lines the new one's.
TEST(HostDiff, HunksRebuildBothFiles)
{
    // The 26-line old file is diffed against a single substitution, a full reversal, lines
    // appended, an empty file, unrelated content and large removals.
    const std::string before = CrLfLines("abcdefghijklmnopqrstuvwxyz");
    const std::string afters[] = {CrLfLines("abXdefghijklmnopqrstuvwxyz"), CrLfLines("zyxwvutsrqponmlkjihgfedcba"),
                                  CrLfLines("abcdefghijklmnopqrstuvwxyz0123"), CrLfLines(""),
                                  CrLfLines("aaabbbcccdddeee"), CrLfLines("abcmnoxyz")};
    for (const std::string &after : afters) {
        std::string shown = Diff({Change(sim::FileChange::Modified, "C:\\F", before, after)});
        std::istringstream in(shown);
        std::string line, oldText, newText;
        // These count how many lines of each file have already been rebuilt. This lets copyUpTo
        // add only the unchanged stretch between hunks.
        size_t oldAt = 0, newAt = 0; // lines of each file consumed so far
        // Appends lines [at, line) of file to into and moves at forward, never back. getline keeps
        // each line's CR, so copied lines end in CR LF. With SIZE_MAX it copies the rest of the
        // file.
        auto copyUpTo = [](const std::string &file, size_t &at, size_t line, std::string &into) {
            std::istringstream lines(file);
            std::string l;
            for (size_t i = 0; std::getline(lines, l); ++i)
                if (i >= at && i < line)
                    into += l + "\n";
            at = std::max(at, line);
        };
        while (std::getline(in, line)) {
            if (line.rfind("@@ -", 0) == 0) {
                // A comma found before the next space belongs to this range, which is how an
                // omitted count is told apart.
                size_t a = std::stoul(line.substr(4)), comma = line.find(',', 4), space = line.find(' ', 4);
                size_t count = comma < space ? std::stoul(line.substr(comma + 1)) : 1;
                size_t start = count ? a - 1 : a;
                copyUpTo(before, oldAt, start, oldText);
                // The same parse for the new file's range, located after the '+'.
                size_t b = std::stoul(line.substr(line.find('+') + 1));
                size_t bcomma = line.find(',', line.find('+')), bspace = line.find(' ', line.find('+'));
                size_t bcount = bcomma < bspace ? std::stoul(line.substr(bcomma + 1)) : 1;
                copyUpTo(after, newAt, bcount ? b - 1 : b, newText);
            } else if (!line.empty() && (line[0] == ' ' || line[0] == '-' || line[0] == '+') &&
                       line.rfind("--- ", 0) != 0 && line.rfind("+++ ", 0) != 0) {
                std::string text = line.substr(1) + "\r\n";
                // Context and removed lines belong to the old file, and context and added lines to
                // the new one. Each advances its counter so the next copyUpTo does not repeat
                // them.
                if (line[0] != '+')
                    oldText += text, ++oldAt;
                if (line[0] != '-')
                    newText += text, ++newAt;
            }
        }
        // Whatever follows the last hunk is unchanged in both files and is copied whole.
        copyUpTo(before, oldAt, SIZE_MAX, oldText);
        copyUpTo(after, newAt, SIZE_MAX, newText);
        // Both sides are compared with every CR dropped, so only the lines' content and order
        // decide the result.
        auto lf = [](std::string s) {
            std::string out;
            for (char c : s)
                if (c != '\r')
                    out += c;
            return out;
        };
        EXPECT_EQ(lf(oldText), lf(before)) << shown;
        EXPECT_EQ(lf(newText), lf(after)) << shown;
    }
}

TEST(HostDiff, DeletedTreesShowEveryKeyAndValueAsRemovedRegedit4)
{
    sim::Pc pc;
    pc.KeepChanges(true);
    const std::string dev = "HKEY_LOCAL_MACHINE\\Enum\\PCI\\Dev";
    // The value with the empty name is the key's default and is shown as @=.
    pc.SetValue(dev, "", sim::Sz("default"));
    pc.SetValue(dev, "Driver", sim::Sz("hdc\\0000"));
    pc.SetValue(dev, "Flags", sim::Dword(0x12345678));
    // Binary, REG_EXPAND_SZ and REG_MULTI_SZ values are shown as hex:, hex(2): and hex(7): with
    // their bytes as stored, trailing NULs included. The backslash in Driver is doubled inside
    // quotes.
    pc.SetValue(dev, "Blob", sim::Binary(std::string("\x01\xff", 2)));
    pc.SetValue(dev, "Path", sim::Value{REG_EXPAND_SZ, std::string("%W%\0", 4)});
    pc.SetValue(dev, "Ids", sim::Value{REG_MULTI_SZ, std::string("a\0b\0\0", 5)});
    // The value-less child key shows as its own section, after a blank line, once its parent's
    // values are listed.
    pc.AddKey(dev + "\\Child");
    // Deleting the parent removes Child too, so one deletion lists both keys as removed.
    sim::RunResult r = pc.Invoke([] { RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Enum\\PCI\\Dev"); });
    EXPECT_EQ(Diff(r.files, r.deletedKeys), "--- HKEY_LOCAL_MACHINE\\Enum\\PCI\\Dev\n"
                                            "+++ (none)\n"
                                            "-[HKEY_LOCAL_MACHINE\\Enum\\PCI\\Dev]\n"
                                            "-@=\"default\"\n"
                                            "-\"Driver\"=\"hdc\\\\0000\"\n"
                                            "-\"Flags\"=dword:12345678\n"
                                            "-\"Blob\"=hex:01,ff\n"
                                            "-\"Path\"=hex(2):25,57,25,00\n"
                                            "-\"Ids\"=hex(7):61,00,62,00,00\n"
                                            "-\n"
                                            "-[HKEY_LOCAL_MACHINE\\Enum\\PCI\\Dev\\Child]\n");
    // Colours mark the lines only when asked for.
    std::string coloured = Diff(r.files, r.deletedKeys, true);
    // A removed line is wrapped in ESC[31m and reset with ESC[0m before its newline.
    EXPECT_NE(coloured.find("\x1b[31m-\"Flags\"=dword:12345678\x1b[0m\n"), std::string::npos) << coloured;
    EXPECT_EQ(Diff(r.files, r.deletedKeys).find('\x1b'), std::string::npos);
}

// The host installer with --diff on the bundled PC: the class INF's new
// lines and the deleted trees follow the change lines, never coloured in a
// pipe, and the summary ends it.
TEST(HostDiff, TheInstallerShowsWhatItDidToTheClassInf)
{
    std::ostringstream out, err;
    ASSERT_EQ(host::HostMain(host::IdeSetup(), {"--diff", "/D:K6417"}, out, err), 0) << err.str();
    std::string shown = out.str();
    // The last "change" line must come before the class INF's diff. If either is missing, the
    // ASSERT or the EXPECT_LT fails.
    size_t lastChange = shown.rfind("\nchange ");
    size_t classInf = shown.find("--- C:\\WINDOWS\\INF\\mshdc.inf\n+++ C:\\WINDOWS\\INF\\mshdc.inf\n@@ ");
    ASSERT_NE(classInf, std::string::npos) << shown;
    EXPECT_LT(lastChange, classInf);
    EXPECT_NE(shown.find("\n+%PCI\\VEN_1E6B&DEV_6417.DeviceDesc%  = DUAL_MASTER_IDE"), std::string::npos);
    EXPECT_NE(shown.find("\n-[HKEY_LOCAL_MACHINE\\Enum\\SCSI]\n"), std::string::npos);
    // A binary file of 115 bytes is among the changes and is shown by size and CRC-32.
    EXPECT_NE(shown.find("\nbinary: 115 bytes, CRC-32 "), std::string::npos);
    // Output goes to a string stream, not a terminal, so no colour codes appear. CR LF files are
    // shown without their CRs.
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    EXPECT_EQ(shown.find('\r'), std::string::npos);
    std::string last = shown.substr(shown.rfind('\n', shown.size() - 2) + 1);
    EXPECT_EQ(last, " 5 files changed (2 created, 2 modified, 1 deleted), 112 lines added, 34 lines removed, "
                    "7 key trees deleted (12 keys)\n");

    // A flag: no value.
    EXPECT_EQ(host::HostMain(host::IdeSetup(), {"--diff=yes", "/D:K6417"}, out, err), 2);
}

TEST(HostDiff, TheSummaryCountsFilesLinesAndKeys)
{
    using K = sim::FileChange;
    sim::Pc pc;
    pc.KeepChanges(true);
    // Gone holds A and B\C, and Lone stands alone. Deleting both gives 2 trees: Lone is 1 key, and
    // Gone with A, B and C is 4 more, 5 in all.
    pc.AddKey("HKEY_LOCAL_MACHINE\\Gone\\A");
    pc.AddKey("HKEY_LOCAL_MACHINE\\Gone\\B\\C");
    pc.AddKey("HKEY_LOCAL_MACHINE\\Lone");
    sim::RunResult r = pc.Invoke([] {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Lone");
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Gone"); // with what is below it, as Windows 95/98 delete
    });
    struct Row {
        const char *what;
        std::vector<sim::FileChange> files;
        std::vector<sim::KeyDeletion> keys;
        std::string summary;
    };
    // In the second row the created "ab" adds 2 lines, "abc" to "aXc" adds 1 and removes 1, and
    // the deleted "xyz" removes 3. That totals 3 added and 4 removed.
    const Row rows[] = {
        {"nothing", {}, {}, " nothing changed\n"},
        {"one file of each kind, lines both ways",
         {Change(K::Created, "C:\\N", std::nullopt, CrLfLines("ab")),
          Change(K::Modified, "C:\\M", CrLfLines("abc"), CrLfLines("aXc")),
          Change(K::Deleted, "C:\\D", CrLfLines("xyz"), std::nullopt)},
         {},
         " 3 files changed (1 created, 1 modified, 1 deleted), 3 lines added, 4 lines removed\n"},
        {"a binary file has no lines", {Change(K::Modified, "C:\\B", std::string("\0", 1), std::string("\1", 1))}, {},
         " 1 file changed (1 modified)\n"},
        {"key trees and the keys in them", {}, r.deletedKeys, " 2 key trees deleted (5 keys)\n"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(Write(row.files, row.keys).summary, row.summary) << row.what;
}

// The PC's files and registry are Windows-1252; on a UTF-8 terminal they
// are shown as UTF-8, paths too.
TEST(HostDiff, Windows1252TextIsShownAsUtf8WhenAsked)
{
    // With utf8 set, bytes at 0x80 and above in both path and lines become UTF-8 sequences: 0x80
    // gives three bytes, the others here two. Without it the bytes pass through unchanged. "@@ -1
    // +1 @@" omits the counts because each is 1.
    sim::FileChange c = Change(sim::FileChange::Modified, "C:\\CAF\xC9.INF", std::string("Gr\xFC\xDF\r\n"),
                               std::string("\x80 5\r\n"));
    host::DiffStyle utf8;
    utf8.utf8 = true;
    EXPECT_EQ(Write({c}, {}, utf8).diff, "--- C:\\CAF\xC3\x89.INF\n+++ C:\\CAF\xC3\x89.INF\n@@ -1 +1 @@\n"
                                          "-Gr\xC3\xBC\xC3\x9F\n+\xE2\x82\xAC 5\n");
    EXPECT_EQ(Write({c}).diff, "--- C:\\CAF\xC9.INF\n+++ C:\\CAF\xC9.INF\n@@ -1 +1 @@\n-Gr\xFC\xDF\n+\x80 5\n");
}

} // namespace
