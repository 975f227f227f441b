// mishaps_test.cpp - what users of the driver disk really meet: a second
// driver installed over the first, a driver one digit off, a floppy that
// can't be read, a class INF that can't be updated, a restart from the
// Start menu at the completion dialog, a power cut, a lost backup, a
// driver disk copied into a deep folder. Each is a whole run of the host
// build and of the shipped executable on the emulator (skipped, saying
// why, while the executables are not built); each leaves the PC no worse
// off than before.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "realexe.h"
#include "sim.h"
#include "testsupport.h"
#include "worlds.h"

namespace {

using testsupport::kBackupFile;
using testsupport::kClassInfFile;
using testsupport::kIosubsysFolder;

const std::string kOem = testsupport::kInfFolder + "OTHER\\OEM3.INF";
const std::string kStaleKey = "HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_1E6B&DEV_6417&SUBSYS_00000000&REV_01";
const std::string kComplete = "dialog name=DIALOG_COMPLETE caption=\" Setup Complete!\"";
const std::string kRestart = "restart flags=2 result=1";

std::string Box(const std::string &caption, const std::string &text)
{
    return "message-box caption=\"" + caption + "\" text=\"" + text + "\" buttons=ok answer=ok";
}

const std::string kMismatch = Box("SET UP ERROR!", "The driver does not match the IDE controller! Setup fail! ");
const std::string kNotUpdated = Box("SET UP ERROR!", "Setup cannot update the class INF mshdc.inf! Setup fail! ");
const std::string kNotRestored =
    Box("UNINSTALL ERROR!", "The class INF mshdc.inf could not be restored! Remove fail! ");
const std::string kInstalled = Box("SET UP ERROR!", "Driver already has been installed! Setup fail! ");

std::string NotCopied(const std::string &name)
{
    return Box("SET UP ERROR!", "Setup could not copy " + name + "! Please run setup again. ");
}

// One run of a mishap: the program, its tail, and what to do to the PC
// first (failures to inject, a power cut, a file to take away), given the
// PC and the program about to run.
using Before = std::function<void(sim::Pc &, const sim::Program &, const std::string &tail)>;

struct Step {
    std::string program;
    std::string tail;
    Before before = [](sim::Pc &, const sim::Program &, const std::string &) {};
};

// What the runs showed and left, and the PC before the first run.
struct Story {
    std::vector<sim::RunResult> runs;
    std::string originalClassInf;
    std::vector<std::string> keysBefore;
    const sim::Pc *pc = nullptr;

    std::string File(const std::string &path) const { return pc->File(path).value_or("(none)"); }
    bool Shown(size_t run, const std::string &line) const
    {
        return runs.at(run).Transcript().find(line) != std::string::npos;
    }
};

struct Mishap {
    const char *name;
    std::function<void(sim::Pc &)> build;
    std::vector<Step> steps;
    std::function<void(const Story &)> check;
};

void PrintTo(const Mishap &m, std::ostream *os) { *os << m.name; }

// The calls a run of the program on a copy of the PC makes, in order.
std::vector<std::string> CallsOf(const sim::Pc &pc, const sim::Program &program, const std::string &tail)
{
    sim::Pc copy(pc);
    copy.KeepCallLog(true);
    copy.Run(program, tail);
    return copy.CallLog();
}

// The number (from 1, among all the run's calls) of the nth call of the
// function named; after is a call that must come before it ("" none).
int CallNumber(const std::vector<std::string> &calls, const std::string &function, int nth,
               const std::string &after = "", int afterNth = 1)
{
    int seen = 0, afterSeen = after.empty() ? afterNth : 0;
    for (size_t i = 0; i < calls.size(); i++) {
        if (afterSeen < afterNth) {
            afterSeen += calls[i] == after;
            continue;
        }
        if (calls[i] == function && ++seen == nth)
            return int(i) + 1;
    }
    ADD_FAILURE() << "no call " << nth << " of " << function;
    return 0;
}

// The power goes during the nth call of the function.
Before CutAt(const std::string &function, int nth)
{
    return [=](sim::Pc &pc, const sim::Program &program, const std::string &tail) {
        pc.CutPowerAt(CallNumber(CallsOf(pc, program, tail), function, nth));
    };
}

// The nth call of the function fails with this error.
Before Failing(const std::string &call, int nth, DWORD error)
{
    return [=](sim::Pc &pc, const sim::Program &, const std::string &) { pc.Fail({call, nth, error}); };
}

Before Doing(const std::function<void(sim::Pc &)> &change)
{
    return [=](sim::Pc &pc, const sim::Program &, const std::string &) { change(pc); };
}

// The earlier driver of the K6417 sample is still there, working.
void ExpectEarlierDriverKept(const Story &s)
{
    EXPECT_TRUE(s.pc->File(kOem).has_value());
    EXPECT_TRUE(s.pc->File(kIosubsysFolder + "K6417.MPD").has_value());
    EXPECT_TRUE(s.pc->HasKey(kStaleKey));
    EXPECT_EQ(s.pc->Keys(), s.keysBefore);
}

std::vector<Mishap> AllMishaps()
{
    using worlds::Sample;
    return {
        {"a second variant keeps the first's backup", Sample("win95-none"),
         {{"idesetup", "/D:K6417"}, {"idesetup", "/D:K6407"}, {"ideremove", "/D:K6407"}},
         [](const Story &s) {
             EXPECT_TRUE(s.Shown(1, kRestart)) << "the text adds the second driver's lines";
             EXPECT_EQ(s.File(kBackupFile), s.originalClassInf) << "the backup holds the class INF before any driver";
             EXPECT_EQ(s.File(kClassInfFile), s.originalClassInf) << "the removal gives back the original";
         }},
        {"a driver one digit off", Sample("win98-k6417"), {{"idesetup", "/D:K6407"}, {"idesetup", "/D:K6471"}},
         [](const Story &s) {
             for (size_t i = 0; i < 2; i++)
                 EXPECT_EQ(s.runs[i].Transcript(), kMismatch + "\nexit code=0\n");
             EXPECT_EQ(s.File(kClassInfFile), s.originalClassInf);
             ExpectEarlierDriverKept(s);
         }},
        {"the K6417's driver on the K6407's board", Sample("win98-k6407"), {{"idesetup", "/D:K6417"}},
         [](const Story &s) { EXPECT_EQ(s.runs[0].Transcript(), kMismatch + "\nexit code=0\n"); }},
        // The backup and the class INF's new text are the first two copies.
        {"a floppy read error on the driver file", Sample("win98-k6417"),
         {{"idesetup", "/D:K6417", Failing("CopyFileA", 3, 31)}, {"idesetup", "/D:K6417"}},
         [](const Story &s) {
             EXPECT_TRUE(s.Shown(0, NotCopied("k6417.mpd")));
             EXPECT_FALSE(s.Shown(0, kComplete));
             EXPECT_FALSE(s.Shown(0, "restart"));
             // Setup run again finishes the installation.
             EXPECT_TRUE(s.Shown(1, kComplete));
             EXPECT_EQ(s.File(kIosubsysFolder + "K6417.MPD"), s.File("A:\\K6417.MPD"));
             EXPECT_EQ(s.File(kIosubsysFolder + "IDEVSD.VXD"), s.File("A:\\IDEVSD.VXD"));
             EXPECT_EQ(s.File(kBackupFile), s.originalClassInf);
         }},
        {"a floppy read error on idevsd.vxd", Sample("win98-k6417"),
         {{"idesetup", "/D:K6417", Failing("CopyFileA", 4, 31)}},
         [](const Story &s) {
             EXPECT_TRUE(s.Shown(0, NotCopied("idevsd.vxd")));
             EXPECT_FALSE(s.Shown(0, kComplete));
             EXPECT_TRUE(s.pc->HasKey("HKEY_LOCAL_MACHINE\\Enum\\SCSI")) << "no clean-up";
         }},
        {"a class INF without the maker's section", Sample("win98-k6417"),
         {{"idesetup", "/D:K6417", Doing([](sim::Pc &pc) { pc.AddFile(kClassInfFile, "[Version]\r\nClass=hdc\r\n"); })}},
         [](const Story &s) {
             EXPECT_TRUE(s.Shown(0, kNotUpdated));
             EXPECT_FALSE(s.Shown(0, "restart"));
             ExpectEarlierDriverKept(s);
         }},
        // The vendor INF is the third file the installer opens, after the
        // class INF and the work file.
        {"a vendor INF that can't be read", Sample("win98-k6417"),
         {{"idesetup", "/D:K6417",
           [](sim::Pc &pc, const sim::Program &program, const std::string &tail) {
               std::vector<std::string> calls = CallsOf(pc, program, tail);
               int read = CallNumber(calls, "ReadFile", 1, "CreateFileA", 3);
               int nth = int(std::count(calls.begin(), calls.begin() + read, std::string("ReadFile")));
               pc.Fail({"ReadFile", nth, 30});
           }}},
         [](const Story &s) {
             EXPECT_TRUE(s.Shown(0, kNotUpdated));
             EXPECT_EQ(s.File(kClassInfFile), s.originalClassInf);
             ExpectEarlierDriverKept(s);
         }},
        {"a full disk when the backup is written", Sample("win98-k6417"),
         {{"idesetup", "/D:K6417", Failing("CopyFileA", 1, 112)}},
         [](const Story &s) {
             EXPECT_TRUE(s.Shown(0, kNotUpdated));
             EXPECT_EQ(s.File(kClassInfFile), s.originalClassInf);
             EXPECT_FALSE(s.pc->File(kBackupFile).has_value());
             ExpectEarlierDriverKept(s);
         }},
        {"a Ctrl-Z halfway through the class INF", Sample("win98-k6417"),
         {{"idesetup", "/D:K6417",
           Doing([](sim::Pc &pc) { pc.AddFile(kClassInfFile, *pc.File(kClassInfFile) + "\x1a; after the mark\r\n"); })}},
         [](const Story &s) {
             EXPECT_TRUE(s.Shown(0, kNotUpdated));
             ExpectEarlierDriverKept(s);
         }},
        {"restarted from the Start menu at the completion dialog", Sample("win98-k6417"),
         {{"idesetup", "/D:K6417", CutAt("DialogBoxParamA", 1)}, {"idesetup", "/D:K6417"}},
         [](const Story &s) {
             ASSERT_TRUE(s.runs[0].powerCut);
             // Everything was done before the dialog: the next run has nothing to do.
             EXPECT_TRUE(s.Shown(1, kInstalled));
             EXPECT_EQ(s.File(kIosubsysFolder + "K6417.MPD"), s.File("A:\\K6417.MPD"));
             EXPECT_EQ(s.File(kIosubsysFolder + "IDEVSD.VXD"), s.File("A:\\IDEVSD.VXD"));
             EXPECT_FALSE(s.pc->HasKey("HKEY_LOCAL_MACHINE\\Enum\\SCSI"));
         }},
        {"a power cut at the copy of the driver file", Sample("win98-k6417"),
         {{"idesetup", "/D:K6417", CutAt("CopyFileA", 3)}, {"idesetup", "/D:K6417"}},
         [](const Story &s) {
             ASSERT_TRUE(s.runs[0].powerCut);
             // The next run finishes the installation rather than say it is done.
             EXPECT_FALSE(s.Shown(1, kInstalled));
             EXPECT_TRUE(s.Shown(1, kComplete));
         }},
        // The class INF renamed out of the way, the new one not yet in: the
        // next run of either program puts it in place.
        {"a power cut between the class INF's renames, then the remover", Sample("win98-k6417"),
         {{"idesetup", "/D:K6417", CutAt("MoveFileA", 4)}, {"ideremove", "/D:K6417"}},
         [](const Story &s) {
             ASSERT_TRUE(s.runs[0].powerCut);
             EXPECT_TRUE(s.Shown(1, "Remove Complete"));
             EXPECT_EQ(s.File(kClassInfFile), s.originalClassInf);
         }},
        {"the remover without a backup", Sample("win98-k6417"),
         {{"idesetup", "/D:K6417"}, {"ideremove", "/D:K6417", Doing([](sim::Pc &pc) { pc.RemoveFile(kBackupFile); })}},
         [](const Story &s) {
             EXPECT_EQ(s.runs[1].Lines("message-box").back(), kNotRestored);
             EXPECT_FALSE(s.Shown(1, "Remove Complete"));
             EXPECT_TRUE(s.pc->File(kIosubsysFolder + "K6417.MPD").has_value()) << "nothing deleted";
         }},
        {"the remover with a patched backup", Sample("win98-k6417"),
         {{"idesetup", "/D:K6417"},
          {"ideremove", "/D:K6417", Doing([](sim::Pc &pc) { pc.AddFile(kBackupFile, *pc.File(kClassInfFile)); })}},
         [](const Story &s) {
             EXPECT_EQ(s.runs[1].Lines("message-box").back(), kNotRestored);
             EXPECT_TRUE(s.pc->File(kIosubsysFolder + "IDEVSD.VXD").has_value()) << "nothing deleted";
         }},
        {"the remover's restore fails", Sample("win98-k6417"),
         {{"idesetup", "/D:K6417"}, {"ideremove", "/D:K6417", Failing("CopyFileA", 1, 31)}},
         [](const Story &s) {
             EXPECT_EQ(s.runs[1].Lines("message-box").back(), kNotRestored);
             EXPECT_TRUE(s.pc->File(kIosubsysFolder + "K6417.MPD").has_value()) << "nothing deleted";
         }},
        {"the driver disk copied into a deep folder", Sample("win98-k6417"),
         {{"idesetup", "/D:K6417", Doing([](sim::Pc &pc) {
               // 200 characters: beyond what OpenFile takes, within a path.
               const std::string deep = "C:\\" + std::string(196, 'D');
               for (const char *f : {"ORVHDD.INF", "K6417.MPD", "IDEVSD.VXD"})
                   pc.AddFile(deep + "\\" + f, *pc.File(std::string("A:\\") + f));
               pc.SetCurrentFolder(deep);
           })}},
         [](const Story &s) {
             EXPECT_TRUE(s.Shown(0, kComplete));
             EXPECT_TRUE(s.pc->File(kIosubsysFolder + "IDEVSD.VXD").has_value());
         }},
    };
}

enum class World { Host, Executable };

struct Param {
    Mishap mishap;
    World world;
};

void PrintTo(const Param &p, std::ostream *os)
{
    *os << p.mishap.name << (p.world == World::Host ? " (host build)" : " (executable)");
}

class Mishaps : public ::testing::TestWithParam<Param> {};

TEST_P(Mishaps, LeaveThePcNoWorseOff)
{
    const Param &p = GetParam();
    if (p.world == World::Executable)
        SKIP_WITHOUT_EXECUTABLES();
    sim::Pc pc;
    p.mishap.build(pc);
    Story story;
    story.originalClassInf = pc.File(kClassInfFile).value_or("(none)");
    story.keysBefore = pc.Keys();
    story.pc = &pc;
    for (const Step &step : p.mishap.steps) {
        const sim::Program &program = p.world == World::Host ? realexe::HostProgram(step.program)
                                                             : realexe::Executable(step.program)->Program();
        step.before(pc, program, step.tail);
        story.runs.push_back(pc.Run(program, step.tail));
        pc.ClearFailures();
    }
    p.mishap.check(story);
    if (HasFailure())
        for (const sim::RunResult &r : story.runs)
            ADD_FAILURE() << "a run:\n" << r.Transcript();
}

std::vector<Param> Params()
{
    std::vector<Param> all;
    for (World w : {World::Host, World::Executable})
        for (const Mishap &m : AllMishaps())
            all.push_back({m, w});
    return all;
}

INSTANTIATE_TEST_SUITE_P(WholeRuns, Mishaps, ::testing::ValuesIn(Params()),
                         [](const ::testing::TestParamInfo<Param> &info) {
                             std::string name = info.param.world == World::Host ? "host_" : "exe_";
                             for (const char *c = info.param.mishap.name; *c; c++)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace
