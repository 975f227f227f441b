// run_test.cpp - a host program's run as a whole: a dry run leaves
// its folder byte for byte as it was, a temporary PC goes unless kept, and
// the one line on stderr says what happened, read from the run's events.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host.h"
#include "programs.h"
#include "summary.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

using testsupport::FolderTree;

// The status and both streams of one run of a host program, taken in this process.
struct Output {
    int status = 0;
    std::string out, err;
};

// Calls HostMain directly with string streams standing for stdout and stderr, so a test reads
// exactly what the run printed and gets its status without starting a child process.
Output RunHost(const sim::Program &program, const std::vector<std::string> &args)
{
    std::ostringstream out, err;
    Output o;
    o.status = host::HostMain(program, args, out, err);
    o.out = out.str();
    o.err = err.str();
    return o;
}

// Temporary folders of the runs go to a folder of the test's own (TMPDIR).
class HostRun : public ::testing::Test {
protected:
    // Points TMPDIR at a folder of the test's own, so fs::is_empty(temp_) shows whether a run left
    // a temporary PC behind. The old value is saved first so TearDown can put it back.
    void SetUp() override
    {
        const char *was = getenv("TMPDIR");
        savedTmpdir_ = was ? std::optional<std::string>(was) : std::nullopt;
        fs::create_directories(temp_);
        setenv("TMPDIR", temp_.c_str(), 1);
    }
    // Restores TMPDIR as SetUp found it: the saved value if there was one, otherwise unset, so
    // later tests see the environment unchanged.
    void TearDown() override
    {
        if (savedTmpdir_)
            setenv("TMPDIR", savedTmpdir_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    // Copies a bundled sample PC, with all its subfolders, under a new name in the test's folder
    // and returns the copy's path.
    fs::path Copy(const std::string &sample, const std::string &as)
    {
        fs::path to = tmp_.path() / as;
        fs::copy(testsupport::SamplePath(sample), to, fs::copy_options::recursive);
        return to;
    }

    // tmp_ must be declared before temp_: members are initialized in declaration order, and temp_
    // is built from tmp_.path().
    testsupport::TempFolder tmp_{"host-run-test"};
    fs::path temp_ = tmp_.path() / "tmp";
    std::optional<std::string> savedTmpdir_;
};

// A dry run prints what the run on the folder prints, and leaves the
// folder as it was, read-only files and all; a run on a copy with --keep
// leaves what the real run leaves.
TEST_F(HostRun, ADryRunLeavesTheFolderByteForByteAsItWas)
{
    const fs::path dry = Copy("win98-k6417", "dry"), real = Copy("win98-k6417", "real");
    // Both copies get the same read-only file, so the dry run must leave that file as it was and
    // the real run starts from the same state for the output comparison.
    fs::permissions(dry / "drive_a" / "k6417.mpd", fs::perms::owner_write, fs::perm_options::remove);
    fs::permissions(real / "drive_a" / "k6417.mpd", fs::perms::owner_write, fs::perm_options::remove);
    // The snapshot is taken after the permission change, so the later comparisons measure only
    // what the runs did.
    const auto before = FolderTree(dry);
    const std::vector<std::string> args = {"--answers", "yes,later", "--diff", "/D:K6417"};

    // Puts each run's own options before the shared arguments, so /D:K6417 stays last.
    auto with = [&](std::vector<std::string> options) {
        options.insert(options.end(), args.begin(), args.end());
        return RunHost(host::IdeSetup(), options);
    };
    Output dryRun = with({"--dry-run", "--machine", dry.string()});
    Output realRun = with({"--machine", real.string()});
    ASSERT_EQ(dryRun.status, 0) << dryRun.err;
    EXPECT_EQ(FolderTree(dry), before);
    EXPECT_EQ(dryRun.out, realRun.out);
    EXPECT_NE(dryRun.out.find("change modified file C:\\WINDOWS\\INF\\mshdc.inf\n"), std::string::npos);
    // The dry run works on a temporary copy in TMPDIR; an empty temp_ shows that copy was removed.
    EXPECT_TRUE(fs::is_empty(temp_)) << "the dry run's copy is left";
    EXPECT_NE(dryRun.err.find("; a dry run: " + dry.string() + " is as it was\n"), std::string::npos) << dryRun.err;

    Output kept = with({"--dry-run", "--keep", "--machine", dry.string()});
    // With --keep, the last line of stdout is the kept folder. rfind starts at size()-2 to step
    // over the final newline. For "a\nb\n/tmp/x\n" (11 chars) it finds index 3, giving "/tmp/x\n";
    // pop_back leaves "/tmp/x". The prefix length is then 11-6-1=4, which is "a\nb\n".
    std::string folder = kept.out.substr(kept.out.rfind('\n', kept.out.size() - 2) + 1);
    folder.pop_back();
    EXPECT_EQ(kept.out.substr(0, kept.out.size() - folder.size() - 1), realRun.out);
    // The kept folder must lie directly in TMPDIR, which SetUp pointed at temp_.
    EXPECT_EQ(fs::path(folder).parent_path(), temp_);
    // The kept copy must hold what the real run left in its folder.
    EXPECT_EQ(FolderTree(folder), FolderTree(real));
    EXPECT_EQ(FolderTree(dry), before);
}

TEST_F(HostRun, ARunOnTheBundledPcLeavesNoTemporaryFolderUnlessKept)
{
    // Without --machine, each run works on a temporary copy of the bundled PC. Whatever the
    // outcome (restart, a "no", or a refused answer ending with status 2), that copy must be gone
    // and its path must not be printed.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"--answers", "yes,now", "/D:K6417"}, {"--answers", "no", "/D:K6417"},
          {"--answers", "yes,ok", "/D:K6417"} /* an answer the box does not offer: status 2 */}) {
        Output o = RunHost(host::IdeSetup(), args);
        EXPECT_TRUE(fs::is_empty(temp_)) << ::testing::PrintToString(args);
        EXPECT_EQ(o.out.find(temp_.string()), std::string::npos) << o.out;
    }
    Output kept = RunHost(host::IdeRemove(), {"--keep", "--answers", "yes,now", "/D:K6417"});
    ASSERT_EQ(kept.status, 0) << kept.err;
    // Same last-line extraction as in the dry-run test. Below, last.size()-1 drops the trailing
    // newline before the path is compared.
    std::string last = kept.out.substr(kept.out.rfind('\n', kept.out.size() - 2) + 1);
    EXPECT_EQ(fs::path(last.substr(0, last.size() - 1)).parent_path(), temp_) << kept.out;
}

// The summary line of whole runs of both programs.
TEST_F(HostRun, TheSummarySaysWhatHappened)
{
    // Installs once for real, so the dry-run row below meets a driver that is already installed
    // and stops at that message.
    const fs::path twice = Copy("win98-k6417", "twice");
    ASSERT_EQ(RunHost(host::IdeSetup(), {"--machine", twice.string(), "--answers", "yes,now", "/D:K6417"}).status, 0);
    struct Row {
        const sim::Program &program;
        std::vector<std::string> args;
        std::string summary;
    };
    // The second row gives /d:k6417 in lower case and still expects the upper-case driver name.
    const Row rows[] = {
        {host::IdeSetup(), {"--answers", "yes,later", "/D:K6417"},
         "idesetup: installed the K6417 driver (5 files, 7 keys changed); Windows restarts in 30 seconds\n"},
        {host::IdeSetup(), {"--answers", "yes,now", "/d:k6417"},
         "idesetup: installed the K6417 driver (5 files, 7 keys changed); Windows restarts now\n"},
        {host::IdeSetup(), {"--answers", "no", "/D:K6417"},
         "idesetup: stopped at \"Are you sure to set up the BUS MASTER IDE driver?\" (no); nothing changed\n"},
        {host::IdeSetup(), {"--answers", "ok"}, "idesetup: stopped at \"Driver Name Not Found! \"; nothing changed\n"},
        // (The installer leaves its work file mshdc.1 behind when it stops there.)
        {host::IdeSetup(), {"--dry-run", "--machine", twice.string(), "--answers", "yes,ok", "/D:K6417"},
         "idesetup: stopped at \"Driver already has been installed! Setup fail! \"; 1 file changed; a dry run: " +
             twice.string() + " is as it was\n"},
        {host::IdeRemove(), {"--answers", "yes,later", "/D:K6417"},
         "idesetup: removed the K6417 driver (2 files, 8 keys changed); Windows restarts in 30 seconds\n"},
    };
    for (const Row &r : rows) {
        Output o = RunHost(r.program, r.args);
        std::string expected = r.summary;
        // The program is told apart by address. IdeRemove rows are written with the "idesetup"
        // prefix, and its 8 characters are replaced by "ideremove".
        if (&r.program == &host::IdeRemove())
            expected.replace(0, 8, "ideremove");
        EXPECT_EQ(o.err, expected) << ::testing::PrintToString(r.args);
    }
}

// Builds a message-box event whose line is only a placeholder; these rows' summaries are read from
// its text, buttons and answer fields.
sim::Event Box(const std::string &text, const std::string &buttons, const std::string &answer)
{
    sim::Event e;
    e.kind = "message-box";
    e.line = "message-box ...";
    e.text = text;
    e.buttons = buttons;
    e.answer = answer;
    return e;
}

// Builds an event with only a kind and a line. For crash, restart, sleep and exit events the
// summary has to read its numbers (fault, address, call, result, ms, code) from the line.
sim::Event Line(const std::string &kind, const std::string &line)
{
    sim::Event e;
    e.kind = kind;
    e.line = line;
    return e;
}

// The summary of runs no host program on the bundled PCs makes: a crash
// (the executables on the emulator), a refused restart, the program's own
// messages on the way; whatever the messages are, the line is read from
// the events.
TEST(RunSummary, IsReadFromTheEventsWhateverTheMessages)
{
    // Two file entries and one deleted key, left default, give the "2 files, 1 key changed"
    // counted in every expected summary.
    sim::RunResult changed;
    changed.files.resize(2);
    changed.deletedKeys.resize(1);
    struct Row {
        const char *what;
        std::vector<sim::Event> events;
        bool crashed;
        std::string summary;
    };
    const Row rows[] = {
        {"a crash with the fault's address",
         {Box("Go on?", "yes-no", "yes"),
          Line("crash", "crash fault=access-violation address=0x0040102C write=0x00000010")},
         true, "crashed (access violation at 0x0040102C); 2 files, 1 key changed before"},
        {"a crash in a call",
         {Line("crash", "crash fault=access-violation address=0x7FF00040 read=0x00000010 call=DeleteFileA")}, true,
         "crashed (access violation at 0x7FF00040 in DeleteFileA); 2 files, 1 key changed before"},
        {"a crash without an address", {Line("crash", "crash fault=privileged-instruction instruction=in port=0xCFC")},
         true, "crashed (privileged instruction); 2 files, 1 key changed before"},
        {"a refused restart, and what the program said of it",
         {Box("Go on?", "yes-no", "yes"), Line("restart", "restart flags=2 result=0"),
          Box("Error ExitWindows Error #1314", "ok", "ok"), Line("exit", "exit code=0")},
         false, "installed the K6417 driver (2 files, 1 key changed); the restart failed: \"Error ExitWindows Error #1314\""},
        {"a new stop message, whatever it says",
         {Box("Go on?", "yes-no", "yes"), Box("A message never seen before\x1b[31m", "ok", "ok"),
          Line("exit", "exit code=0")},
         false, "stopped at \"A message never seen before\\x1b[31m\"; 2 files, 1 key changed"},
        {"a message on the way to the restart",
         {Box("Go on?", "yes-no", "yes"), Box("Orv IDE controller not found!", "ok", "ok"), Line("sleep", "sleep ms=30000"),
          Line("restart", "restart flags=2 result=1"), Line("exit", "exit code=0")},
         false, "ran to the restart after \"Orv IDE controller not found!\" (2 files, 1 key changed); Windows restarts in 30 seconds"},
        {"an odd wait", {Line("sleep", "sleep ms=1500"), Line("restart", "restart flags=2 result=1")}, false,
         "installed the K6417 driver (2 files, 1 key changed); Windows restarts in 1500 milliseconds"},
        {"no box at all", {Line("exit", "exit code=7")}, false, "ended with exit code 7; 2 files, 1 key changed"},
    };
    for (const Row &r : rows) {
        sim::RunResult run = changed;
        run.events = r.events;
        run.crashed = r.crashed;
        // Exit code 7 on a normal run matches the exit event of the last row, which expects "exit
        // code 7".
        run.exitCode = r.crashed ? 3 : 7;
        // The /D:K6417 argument supplies the driver name in "installed the K6417 driver", since no
        // event names the driver.
        EXPECT_EQ(host::RunSummary("idesetup", {"/D:K6417"}, run), r.summary) << r.what;
    }
}

} // namespace
