// powercut_test.cpp - the power cut at every moment of a run: for N = 1,
// 2, ... the PC loses its power during the Nth call of an install (and of
// a remove after an install) that the program makes through the system
// interface. After each cut:
//   - the class INF is whole: as before the run, as after a run without a
//     cut, or, while a replacement was under way, its complete new text
//     waits beside it, and the next run of either program puts it in
//     place;
//   - running the same program again to its end leaves the PC as one run
//     without a cut does: every file byte for byte and every key, but for
//     the work file mshdc.1 and the enumeration keys whose clean-up a cut
//     may have left undone (Windows detects those devices afresh anyway).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ascii.h"
#include "pcimport.h"
#include "programs.h"
#include "sim.h"
#include "testsupport.h"

namespace {

using testsupport::kBackupFile;
using testsupport::kClassInfFile;
using testsupport::kWorkFile;

const std::string kReadyFile = testsupport::kInfFolder + "MSHDC.IN!";

struct Scenario {
    const char *pc;     // a bundled sample, or "preview": the preview sample imported
    const char *driver;
    bool remove;        // the remover, after an install without a cut
};

void PrintTo(const Scenario &s, std::ostream *os)
{
    *os << (s.remove ? "remove " : "install ") << s.driver << " on " << s.pc;
}

using sim::Upper;

// The files of a PC, by upper-case path (a file the programs make takes
// the case they write).
using Files = std::map<std::string, std::string>;

Files FilesOf(const sim::Pc &pc)
{
    Files files;
    for (const std::string &f : pc.Files())
        files[Upper(f)] = *pc.File(f);
    return files;
}

std::string FileOr(const Files &files, const std::string &path, const std::string &none = "(none)")
{
    auto it = files.find(Upper(path));
    return it == files.end() ? none : it->second;
}

// Keys the clean-up of the device enumeration deletes: what a cut during
// it may leave behind.
bool ClearedByCleanUp(const std::string &key)
{
    const std::string hklm = "HKEY_LOCAL_MACHINE\\";
    for (const char *branch : {"ENUM\\MF\\CHILD0000\\", "ENUM\\MF\\CHILD0001\\", "ENUM\\PCI\\", "ENUM\\SCSI",
                               "SYSTEM\\CURRENTCONTROLSET\\SERVICES\\CLASS\\HDC\\"})
        if (Upper(key).rfind(hklm + branch, 0) == 0)
            return true;
    return false;
}

// The keys a run deleted, by their change lines (the topmost of each tree).
std::vector<std::string> DeletedKeys(const sim::RunResult &r)
{
    const std::string prefix = "change deleted key ";
    std::vector<std::string> keys;
    for (const std::string &c : r.changes)
        if (c.rfind(prefix, 0) == 0)
            keys.push_back(c.substr(prefix.size()));
    return keys;
}

// What tells the PC after the cut run and the rerun from the PC after one
// run without a cut, beyond what is allowed. The programs make no keys, so
// the registries differ only in what they deleted: every key the run
// without a cut deleted (gone) must be gone, but for those of the clean-up;
// no other key may be.
std::vector<std::string> Differences(const Files &clean, const std::set<std::string> &gone, const sim::Pc &pc,
                                     const std::vector<sim::RunResult> &runs)
{
    std::vector<std::string> d;
    for (const std::string &k : gone)
        if (pc.HasKey(k) && !ClearedByCleanUp(k))
            d.push_back("key kept: " + k);
    for (const sim::RunResult &r : runs)
        for (const std::string &k : DeletedKeys(r))
            if (!gone.count(k))
                d.push_back("key deleted: " + k);
    Files now = FilesOf(pc);
    std::set<std::string> paths;
    for (const auto &f : clean)
        paths.insert(f.first);
    for (const auto &f : now)
        paths.insert(f.first);
    for (const std::string &p : paths)
        if (p != Upper(kWorkFile) && FileOr(clean, p) != FileOr(now, p))
            d.push_back("file differs: " + p);
    return d;
}

// Every key of the PC that is not in the other.
std::set<std::string> KeysGone(const sim::Pc &from, const sim::Pc &to)
{
    std::set<std::string> gone;
    for (const std::string &k : from.Keys())
        if (!to.HasKey(k))
            gone.insert(k);
    return gone;
}

const sim::Program &ProgramOf(const Scenario &s) { return s.remove ? host::IdeRemove() : host::IdeSetup(); }
const sim::Program &OtherOf(const Scenario &s) { return s.remove ? host::IdeSetup() : host::IdeRemove(); }

// The preview sample, imported as its owner would.
std::string ImportedPreview(const testsupport::TempFolder &tmp)
{
    const std::string preview = std::string(IDE_SOURCE_DIR) + "/samples/preview";
    host::ImportOptions o;
    o.registry = preview + "/PC.REG";
    o.inf = preview + "/INF";
    o.iosubsys = preview + "/IOSUBSYS";
    o.driverDisk = testsupport::SamplePath("win98-k6417") + "/drive_a";
    o.out = (tmp.path() / "pc").string();
    host::ImportPc(o);
    return o.out;
}

// The PC just before the run under test; every box takes its first
// button (Yes, OK) and the dialog Finish.
std::unique_ptr<sim::Pc> Prepared(const Scenario &s, const std::string &tail)
{
    testsupport::TempFolder tmp;
    auto pc = std::make_unique<sim::Pc>();
    pc->LoadFolder(std::string(s.pc) == "preview" ? ImportedPreview(tmp) : testsupport::SamplePath(s.pc));
    if (s.remove) {
        sim::RunResult install = pc->Run(host::IdeSetup(), tail);
        EXPECT_EQ(install.Lines("restart").size(), 1u) << install.Transcript();
    }
    return pc;
}

class PowerCut : public ::testing::TestWithParam<Scenario> {};

TEST_P(PowerCut, TheNextRunPutsThePcRightAfterACutAtAnyCall)
{
    const Scenario &s = GetParam();
    const std::string tail = std::string("/D:") + s.driver;
    std::unique_ptr<sim::Pc> prepared = Prepared(s, tail);
    if (HasFailure())
        return;
    const Files start = FilesOf(*prepared);

    sim::Pc clean(*prepared);
    sim::RunResult cleanRun = clean.Run(ProgramOf(s), tail);
    ASSERT_EQ(cleanRun.Lines("restart").size(), 1u) << cleanRun.Transcript();
    const int calls = clean.SystemCallCount();
    const Files end = FilesOf(clean);
    const std::set<std::string> gone = KeysGone(*prepared, clean);
    const std::string before = FileOr(start, kClassInfFile), after = FileOr(end, kClassInfFile);
    ASSERT_NE(before, after) << "the run changes the class INF";

    for (int n = 1; n <= calls + 1; n++) {
        SCOPED_TRACE("power cut at call " + std::to_string(n));
        sim::Pc pc(*prepared);
        pc.CutPowerAt(n);
        sim::RunResult cut = pc.Run(ProgramOf(s), tail);
        pc.CutPowerAt(0);
        if (n > calls) {
            EXPECT_FALSE(cut.powerCut) << "a cut beyond the last call";
            EXPECT_EQ(FilesOf(pc), end);
            break;
        }
        ASSERT_TRUE(cut.powerCut);
        EXPECT_EQ(cut.powerCut->call, n);
        EXPECT_EQ(cut.exitCode, 4);

        // The class INF is whole, or its new text waits beside it for the
        // next run, of either program, to put it in place.
        const Files atCut = FilesOf(pc);
        const std::string classInf = FileOr(atCut, kClassInfFile);
        if (classInf != before && classInf != after) {
            EXPECT_TRUE(FileOr(atCut, kReadyFile) == before || FileOr(atCut, kReadyFile) == after)
                << "the class INF is cut short with no whole copy beside it";
            sim::Pc other(pc);
            other.Run(OtherOf(s), tail);
            const std::string put = FileOr(FilesOf(other), kClassInfFile);
            EXPECT_TRUE(put == before || put == after) << "the other program left it as it was";
        }

        sim::RunResult rerun = pc.Run(ProgramOf(s), tail);
        EXPECT_FALSE(rerun.powerCut || rerun.crashed) << rerun.Transcript();
        for (const std::string &d : Differences(end, gone, pc, {cut, rerun}))
            ADD_FAILURE() << d << "\nthe cut run:\n" << cut.Transcript() << "the run after it:\n"
                          << rerun.Transcript();
        if (HasFailure())
            break; // the first call that breaks it tells the story
    }
}

INSTANTIATE_TEST_SUITE_P(Pcs, PowerCut,
                         ::testing::Values(Scenario{"win98-k6417", "K6417", false},
                                           Scenario{"win98-k6417", "KQNEO", false},
                                           Scenario{"win98-k6407", "K6407", false},
                                           Scenario{"win95-none", "K6417", false},
                                           Scenario{"preview", "K6417", false},
                                           Scenario{"win98-k6417", "K6417", true},
                                           Scenario{"win98-k6407", "K6407", true},
                                           Scenario{"win95-none", "K6417", true},
                                           Scenario{"preview", "K6417", true}),
                         [](const ::testing::TestParamInfo<Scenario> &info) {
                             std::string name = std::string(info.param.remove ? "remove_" : "install_") +
                                                info.param.driver + "_" + info.param.pc;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
