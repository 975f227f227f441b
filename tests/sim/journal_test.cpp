// journal_test.cpp - what a run changed: the change lines come from what the run did (files
// as they are written, trees as they are deleted), so the cases where the
// end state alone would tell a different story are the ones to check.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "regedit4.h"
#include "registry.h"
#include "sim.h"
#include "testsupport.h"

namespace {

using testsupport::kHklm;

// Deletes a key named relative to HKEY_LOCAL_MACHINE, and records a failure naming the path unless
// the call returns ERROR_SUCCESS.
void DeleteKey(const char *path) { EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, path), ERROR_SUCCESS) << path; }

void WriteFileBytes(const char *path, const std::string &bytes)
{
    // CREATE_ALWAYS truncates an existing file, so afterwards it holds exactly these bytes.
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // On failure, ASSERT_NE returns from this helper only; the calling case goes on.
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD n = 0;
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr);
    CloseHandle(h);
}

// setup builds the machine before the run, outside the journal. run executes inside Invoke, where
// changes are journaled. changes is the exact list of expected lines, in order.
struct JournalCase {
    const char *what;
    std::function<void(sim::Pc &)> setup;
    std::function<void(sim::Pc &)> run;
    std::vector<std::string> changes;
};

TEST(SimJournal, ChangeLinesTellWhatTheRunDid)
{
    const JournalCase cases[] = {
        {"a tree deleted from the bottom up is one line, its top",
         [](sim::Pc &pc) {
             // Two branches under A, so the deletes below remove every key of the tree.
             pc.AddKey(kHklm + "A\\B\\C");
             pc.AddKey(kHklm + "A\\D");
         },
         [](sim::Pc &) {
             DeleteKey("A\\B\\C");
             DeleteKey("A\\B");
             DeleteKey("A\\D");
             DeleteKey("A");
         },
         {"change deleted key HKEY_LOCAL_MACHINE\\A"}},
        {"trees come in the order the registry had them, not the order of the deletes",
         [](sim::Pc &pc) {
             // Keys are added HKCU first, then Zeta, Alpha and Mid. The expected lines follow that
             // order, not the delete order of Mid, Alpha, First and Zeta\1.
             pc.AddKey("HKEY_CURRENT_USER\\First");
             for (const char *k : {"Zeta\\1", "Alpha", "Mid\\2\\3"})
                 pc.AddKey(kHklm + "Enum\\" + k);
         },
         [](sim::Pc &) {
             DeleteKey("Enum\\Mid");
             DeleteKey("Enum\\Alpha");
             EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "First"), ERROR_SUCCESS);
             // Only Zeta\1 is deleted, so Zeta stays and the line names Zeta\1.
             DeleteKey("Enum\\Zeta\\1");
         },
         {"change deleted key HKEY_CURRENT_USER\\First", "change deleted key HKEY_LOCAL_MACHINE\\Enum\\Zeta\\1",
          "change deleted key HKEY_LOCAL_MACHINE\\Enum\\Alpha", "change deleted key HKEY_LOCAL_MACHINE\\Enum\\Mid"}},
        {"a key deleted and made again: what was below it and is not back is gone",
         [](sim::Pc &pc) {
             pc.AddKey(kHklm + "K\\Old1\\Deep");
             pc.AddKey(kHklm + "K\\Old2");
             pc.AddKey(kHklm + "K\\Old3");
         },
         [](sim::Pc &pc) {
             // Deleting K removes Old1, Old1\Deep, Old2 and Old3. Making k\old2 brings back K and
             // Old2 under a case-insensitive match. Only Old1, with Deep folded in, and Old3 are
             // reported, in stored case.
             DeleteKey("K");
             pc.AddKey(kHklm + "k\\old2");
         },
         {"change deleted key HKEY_LOCAL_MACHINE\\K\\Old1", "change deleted key HKEY_LOCAL_MACHINE\\K\\Old3"}},
        {"keys made during the run and deleted again are no change",
         [](sim::Pc &pc) { pc.AddKey(kHklm + "Keep"); },
         [](sim::Pc &pc) {
             // New and Sub exist only during the run, so deleting New leaves nothing to report,
             // and Keep is untouched.
             pc.AddKey(kHklm + "Keep\\New\\Sub");
             DeleteKey("Keep\\New");
         },
         {}},
        {"a deleted tree that had gained keys is one line",
         [](sim::Pc &pc) { pc.AddKey(kHklm + "P\\Q"); },
         [](sim::Pc &pc) {
             // P gained New during the run, yet deleting P is still one line, with no entry for
             // the key the run made.
             pc.AddKey(kHklm + "P\\Q\\New");
             DeleteKey("P");
         },
         {"change deleted key HKEY_LOCAL_MACHINE\\P"}},
        {"files: rewritten with their own bytes, or made and deleted again, are no change",
         [](sim::Pc &pc) { pc.AddFile("C:\\SAME.TXT", "same"); },
         [](sim::Pc &) {
             // The file ends with the bytes it began with, so the write between is no change.
             // TEMP.TXT exists neither before nor after the run.
             WriteFileBytes("C:\\SAME.TXT", "other");
             WriteFileBytes("C:\\SAME.TXT", "same");
             WriteFileBytes("C:\\TEMP.TXT", "x");
             EXPECT_TRUE(DeleteFileA("C:\\TEMP.TXT"));
         },
         {}},
        {"files: deleted and made again with other bytes is modified, under the new name's case",
         [](sim::Pc &pc) {
             pc.AddFile("C:\\WINDOWS\\A.INF", "a");
             pc.AddFile("C:\\WINDOWS\\B.INF", "b");
         },
         [](sim::Pc &) {
             // A.INF is remade with A instead of a, so it counts as modified and is reported under
             // the lower-case name written last. B.INF is remade with its old b and drops out.
             EXPECT_TRUE(DeleteFileA("C:\\WINDOWS\\B.INF"));
             EXPECT_TRUE(DeleteFileA("C:\\WINDOWS\\A.INF"));
             WriteFileBytes("c:\\windows\\a.inf", "A");
             WriteFileBytes("C:\\WINDOWS\\b.inf", "b");
         },
         {"change modified file C:\\WINDOWS\\a.inf"}},
        {"files in path order ignoring case, keys after them",
         [](sim::Pc &pc) {
             // Lines sort ignoring case across drive and path (A:\Z.TXT, then C:\a.txt, then
             // C:\b.txt), and the key line follows every file line.
             pc.AddFile("C:\\b.txt", "1");
             pc.AddFile("A:\\Z.TXT", "2");
             pc.AddKey(kHklm + "Gone");
         },
         [](sim::Pc &) {
             DeleteKey("Gone");
             // Overwriting through B.TXT keeps the stored name b.txt, unlike the delete-and-remake
             // case above.
             WriteFileBytes("C:\\B.TXT", "one");
             WriteFileBytes("C:\\a.txt", "new");
             EXPECT_TRUE(DeleteFileA("A:\\z.txt"));
         },
         {"change deleted file A:\\Z.TXT", "change created file C:\\a.txt", "change modified file C:\\b.txt",
          "change deleted key HKEY_LOCAL_MACHINE\\Gone"}},
        {"a new file: each folder as stored, whatever case the program wrote, the file as it named it",
         [](sim::Pc &pc) {
             // The folder is stored in upper case; the files written below use other cases for it.
             pc.AddFolder("C:\\WINDOWS\\INF");
             pc.AddFile("A:\\Disk.Vxd", "v");
         },
         [](sim::Pc &) {
             WriteFileBytes("c:\\windows\\inf\\mshdc.ing", "backup");
             // The dot and dot-dot parts reduce the target to Windows\Inf\New.Vxd. The folders
             // resolve to the stored WINDOWS\INF while the file keeps New.Vxd. The source name
             // matches Disk.Vxd ignoring case.
             EXPECT_TRUE(CopyFileA("A:\\DISK.VXD", "C:\\Windows\\.\\Inf\\..\\inf\\New.Vxd", TRUE));
         },
         {"change created file C:\\WINDOWS\\INF\\mshdc.ing", "change created file C:\\WINDOWS\\INF\\New.Vxd"}},
    };
    for (const JournalCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs both with and without keeping changes, and the lines must be the same
        // either way.
        for (bool keep : {false, true}) {
            sim::Pc pc;
            pc.KeepChanges(keep);
            c.setup(pc);
            sim::RunResult r = pc.Invoke([&] { c.run(pc); });
            EXPECT_EQ(r.changes, c.changes) << (keep ? "keeping changes" : "");
            // Each line matches one file record or one deleted-key record; the K case, for
            // example, has two deleted keys and no files.
            EXPECT_EQ(r.files.size() + r.deletedKeys.size(), c.changes.size());
            // A second run starts a new journal: nothing left over.
            EXPECT_TRUE(pc.Invoke([] {}).changes.empty());
        }
    }
}

TEST(SimJournal, KeptChangesHoldTheBytesAndTheTrees)
{
    sim::Pc pc;
    pc.KeepChanges(true);
    pc.AddFile("C:\\X.INF", "before");
    pc.AddFile("C:\\GONE.BIN", std::string("\0\1", 2));
    pc.SetValue(kHklm + "Enum\\Dev", "Driver", sim::Sz("hdc\\0000"));
    pc.SetValue(kHklm + "Enum\\Dev\\Child", "Flags", sim::Dword(5));
    sim::RunResult r = pc.Invoke([] {
        WriteFileBytes("C:\\X.INF", "after");
        EXPECT_TRUE(DeleteFileA("C:\\GONE.BIN"));
        DeleteKey("Enum\\Dev");
    });
    // Records are in path order, so C:\GONE.BIN comes before C:\X.INF.
    ASSERT_EQ(r.files.size(), 2u);
    EXPECT_EQ(r.files[0].kind, sim::FileChange::Deleted);
    // The before bytes keep their NUL because the string is built with an explicit length of two.
    EXPECT_EQ(r.files[0].before, std::string("\0\1", 2));
    EXPECT_FALSE(r.files[0].after.has_value());
    EXPECT_EQ(r.files[1].kind, sim::FileChange::Modified);
    EXPECT_EQ(r.files[1].before, "before");
    EXPECT_EQ(r.files[1].after, "after");
    // Enum\Dev and its Child leave as a single record whose tree holds both.
    ASSERT_EQ(r.deletedKeys.size(), 1u);
    // The tree outlives the PC's next runs.
    pc.Invoke([] {});
    // The export escapes the backslash in the string value and writes the DWORD as eight hex
    // digits. Each key ends with a blank line, and the parent comes before the child.
    EXPECT_EQ(r.deletedKeys[0].Regedit4(), "[HKEY_LOCAL_MACHINE\\Enum\\Dev]\r\n"
                                           "\"Driver\"=\"hdc\\\\0000\"\r\n"
                                           "\r\n"
                                           "[HKEY_LOCAL_MACHINE\\Enum\\Dev\\Child]\r\n"
                                           "\"Flags\"=dword:00000005\r\n"
                                           "\r\n");

    // Without keeping: the lines alone.
    pc.KeepChanges(false);
    pc.AddKey(kHklm + "Other");
    r = pc.Invoke([] { DeleteKey("Other"); });
    ASSERT_EQ(r.deletedKeys.size(), 1u);
    // Without keeping, the deleted key is still listed but carries no tree, so its export is
    // empty.
    EXPECT_EQ(r.deletedKeys[0].Regedit4(), "");
}

// The reader takes its text in blocks: wherever a block ends (inside a
// CR LF, a continued hex line, the UTF-8 mark), the tree is the same, and so
// is the line an error names.
TEST(SimJournal, RegistryTextSplitAnywhereLoadsTheSame)
{
    // The text has the UTF-8 mark, a hex value continued onto a second line, a comment ended by LF
    // alone, a default value, a key made and then removed by a minus section, and a last line with
    // no line end.
    const std::string good = "\xEF\xBB\xBFREGEDIT4\r\n\r\n"
                             "[HKEY_LOCAL_MACHINE\\Enum\\PCI]\r\n"
                             "\"Blob\"=hex:00,01,02,\\\r\n"
                             "  03,04\r\n"
                             "; a comment\n"
                             "@=\"x\"\r\n"
                             "[HKEY_LOCAL_MACHINE\\Enum\\PCI\\Dev]\r\n"
                             "[-HKEY_LOCAL_MACHINE\\Enum\\PCI\\Dev]\r\n"
                             "[HKEY_LOCAL_MACHINE\\Enum\\Other]\r\n"
                             "\"Last\"=dword:00000001";
    const std::string bad = "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"v\"=hex:00,\\\r\n  zz\r\n";
    sim::Registry whole;
    whole.Load(good);
    // The text loaded in one piece is the reference that every split must match.
    const std::string expected = whole.Save();
    // Cuts run from zero to the full length, so an empty first or an empty second block is tested
    // too.
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        sim::Registry r;
        sim::Regedit4Reader reader(r);
        reader.Feed(std::string_view(good).substr(0, cut));
        reader.Feed(std::string_view(good).substr(cut));
        reader.Finish();
        EXPECT_EQ(r.Save(), expected) << "cut at " << cut;
    }
    for (size_t cut = 0; cut <= bad.size(); ++cut) {
        sim::Registry r;
        sim::Regedit4Reader reader(r);
        try {
            reader.Feed(std::string_view(bad).substr(0, cut));
            reader.Feed(std::string_view(bad).substr(cut));
            reader.Finish();
            ADD_FAILURE() << "no error, cut at " << cut;
        } catch (const sim::MachineError &e) {
            // rfind at position 0 checks that the located message begins with this text.
            EXPECT_EQ(sim::Located(e).rfind("line 3: bad hex data", 0), 0u) << sim::Located(e);
        }
    }
    // And from a stream, in blocks larger than the text and smaller.
    std::string big = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE]\r\n\r\n[HKEY_LOCAL_MACHINE\\Many]\r\n\r\n";
    // 5000 keys with values of 0 to 39 x's make a text of about 320 KB. Save must return the input
    // byte for byte, so the input is already in Save's form.
    for (int i = 0; i < 5000; ++i)
        big += "[HKEY_LOCAL_MACHINE\\Many\\Key" + std::to_string(i) + "]\r\n\"v\"=\"" + std::string(i % 40, 'x') +
               "\"\r\n\r\n";
    std::istringstream in(big);
    sim::Registry streamed;
    sim::LoadRegedit4(streamed, in);
    EXPECT_EQ(streamed.Save(), big);
}

} // namespace
