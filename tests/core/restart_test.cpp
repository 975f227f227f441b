// restart_test.cpp - FinishWithRestart and RestartWindows: the wait, the
// NT family's shutdown privilege, and the messages of each failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "completion.h"
#include "programs.h"
#include "sim.h"

namespace {

// The request line as the transcript shows it: flags=2 is what FinishWithRestart passes to
// ExitWindowsEx, and result=1 means the call succeeded.
const std::string kRestart = "restart flags=2 result=1\n";
// The 30-second wait; in kCases it comes before the restart for every choice except RESTART_NOW.
const std::string kWait = "sleep ms=30000\n";
// Appears only in the NT cases, ahead of the three token calls.
const std::string kToken = "debug-output text=\"Setting token\"\n";
const std::string kExit = "exit code=0\n";
// NT refuses the restart to a process without the shutdown privilege.
const std::string kRefused = "restart flags=2 result=0\n" "message-box caption=null "
                             "text=\"Error ExitWindows Error #1314\" buttons=ok answer=ok\n";

// A restart error as the transcript shows it: an OK box with no caption.
std::string BoxLine(const std::string &text)
{
    // Without the newline, so it can match one entry of r.Lines directly.
    return "message-box caption=null text=\"" + text + "\" buttons=ok answer=ok";
}
// With the newline, for building a whole transcript by concatenation.
std::string Box(const std::string &text) { return BoxLine(text) + "\n"; }

// One call of FinishWithRestart: the Windows family, the choice, the failures injected before the
// call, and the exact transcript expected.
struct RestartCase {
    const char *name;
    sim::Version version;
    RestartChoice choice;
    std::vector<sim::Failure> failures;
    std::string transcript;
    // 0 or 1. All three token calls are made even when an earlier one fails, as the "no token"
    // case shows.
    int tokenCalls; // OpenProcessToken, LookupPrivilegeValueA, AdjustTokenPrivileges each
};

// In the last case, 0x80070005 is 2147942405 unsigned; less 2^32 that gives the -2147024891 the
// box shows. A failed privilege lookup gives no box of its own, but the restart is still refused.
const std::vector<RestartCase> kCases = {
    {"now restarts without a wait", sim::Version::Win98, RESTART_NOW, {}, kRestart + kExit, 0},
    {"later waits first", sim::Version::Win98, RESTART_LATER, {}, kWait + kRestart + kExit, 0},
    {"no dialog waits first", sim::Version::Win98, RESTART_NO_DIALOG, {}, kWait + kRestart + kExit, 0},
    {"the initial 0 waits first", sim::Version::Win95, 0, {}, kWait + kRestart + kExit, 0},
    {"Windows 95 touches no token", sim::Version::Win95, RESTART_NOW, {}, kRestart + kExit, 0},
    {"NT takes the shutdown privilege", sim::Version::NT, RESTART_NOW, {}, kToken + kRestart + kExit, 1},
    {"NT waits before the token", sim::Version::NT, RESTART_LATER, {}, kWait + kToken + kRestart + kExit, 1},
    {"no token: the adjustment fails as well", sim::Version::NT, RESTART_NOW,
     {{"OpenProcessToken", 0, ERROR_ACCESS_DENIED}},
     kToken + Box("OpenProcessToken Error #5") + Box("AdjustTokenPrivileges Error #6") + kRefused + kExit, 1},
    {"the adjustment fails", sim::Version::NT, RESTART_NOW,
     {{"AdjustTokenPrivileges", 0, ERROR_NOT_ALL_ASSIGNED}},
     kToken + Box("AdjustTokenPrivileges Error #1300") + kRefused + kExit, 1},
    {"a failed privilege lookup is not reported", sim::Version::NT, RESTART_NOW,
     {{"LookupPrivilegeValueA", 0, 1313}}, kToken + kRefused + kExit, 1},
    {"the restart request fails", sim::Version::Win98, RESTART_NOW,
     {{"ExitWindowsEx", 0, ERROR_ACCESS_DENIED}},
     "restart flags=2 result=0\n" + Box("Error ExitWindows Error #5") + kExit, 0},
    {"the code is a signed number", sim::Version::NT, RESTART_NOW,
     {{"ExitWindowsEx", 0, 0x80070005u}},
     kToken + "restart flags=2 result=0\n" + Box("Error ExitWindows Error #-2147024891") + kExit, 1},
};

TEST(Restart, WaitTokenAndMessagesAsEachCaseNeeds)
{
    // Each case gets a fresh Pc, so no failures or call counts carry over.
    for (const RestartCase &c : kCases) {
        SCOPED_TRACE(c.name);
        sim::Pc pc;
        pc.SetVersion(c.version);
        for (const sim::Failure &f : c.failures)
            pc.Fail(f);
        // Runs FinishWithRestart alone, not the whole installer.
        sim::RunResult r = pc.Invoke([&] { FinishWithRestart(c.choice); });
        EXPECT_EQ(r.Transcript(), c.transcript);
        // GetVersion and ExitWindowsEx are called exactly once, even when the restart fails.
        EXPECT_EQ(pc.CallCount("GetVersion"), 1);
        for (const char *call : {"OpenProcessToken", "LookupPrivilegeValueA", "AdjustTokenPrivileges"})
            EXPECT_EQ(pc.CallCount(call), c.tokenCalls) << call;
        EXPECT_EQ(pc.CallCount("ExitWindowsEx"), 1);
    }
}

// The installer's whole run on the sample PC: the dialog's "later", then
// the clean-up, the wait and the restart.
TEST(Restart, InstallerOnTheSampleChoosesLaterAndRestartsAfterTheWait)
{
    const std::string hklm = "HKEY_LOCAL_MACHINE\\";
    sim::Pc pc;
    pc.LoadFolder(std::string(IDE_SOURCE_DIR) + "/samples/win98-k6417");
    // Preconditions: they make the later empty-subkey and missing-key checks show a real change.
    ASSERT_FALSE(pc.Subkeys(hklm + "Enum\\MF\\CHILD0000").empty());
    ASSERT_TRUE(pc.HasKey(hklm + "Enum\\SCSI"));
    // The first answer goes to the message box, the second to the completion dialog.
    pc.SetAnswers({"yes", "later"});
    sim::RunResult r = pc.Run(host::IdeSetup(), "/D:K6417");

    EXPECT_EQ(r.exitCode, 0);
    std::vector<std::string> kinds;
    for (const sim::Event &e : r.events)
        kinds.push_back(e.kind);
    // Only these five events, in this order: the clean-up itself adds none.
    EXPECT_EQ(kinds, (std::vector<std::string>{"message-box", "dialog", "sleep", "restart", "exit"}));
    EXPECT_EQ(r.Lines("dialog"), std::vector<std::string>{"dialog name=DIALOG_COMPLETE caption=\" Setup "
                                                          "Complete!\" clicks=1026,1027 result=1"});
    EXPECT_EQ(r.Lines("sleep"), std::vector<std::string>{"sleep ms=30000"});
    EXPECT_EQ(r.Lines("restart"), std::vector<std::string>{"restart flags=2 result=1"});

    // These keys stay but lose every subkey, while Enum\SCSI goes whole.
    for (const char *cleared : {"Enum\\MF\\CHILD0000", "Enum\\MF\\CHILD0001",
                                "System\\CurrentControlSet\\Services\\Class\\hdc"}) {
        EXPECT_TRUE(pc.HasKey(hklm + cleared)) << cleared;
        EXPECT_TRUE(pc.Subkeys(hklm + cleared).empty()) << cleared;
    }
    EXPECT_FALSE(pc.HasKey(hklm + "Enum\\SCSI"));
    // Devices with no instance keys are skipped, because there is no Class value to check.
    for (const std::string &device : pc.Subkeys(hklm + "Enum\\PCI")) {
        std::string key = hklm + "Enum\\PCI\\" + device;
        std::vector<std::string> instances = pc.Subkeys(key);
        if (instances.empty())
            continue;
        auto cls = pc.GetValue(key + "\\" + instances[0], "Class");
        // Length 4 includes the terminating NUL, so it matches string data stored with its null
        // byte. A missing Class value passes.
        EXPECT_FALSE(cls && cls->data == std::string("hdc", 4)) << key;
    }
}

// A refused restart request is shown and the run still ends normally.
TEST(Restart, RefusedRestartStillEndsWithExitCodeZero)
{
    sim::Pc pc;
    pc.LoadFolder(std::string(IDE_SOURCE_DIR) + "/samples/win98-k6417");
    // Fails the restart request with error 5, which the box reports.
    pc.Fail({"ExitWindowsEx", 0, ERROR_ACCESS_DENIED});
    pc.SetAnswers({"yes", "now"});
    sim::RunResult r = pc.Run(host::IdeSetup(), "/D:K6417");
    EXPECT_EQ(r.exitCode, 0);
    // The run returns with code 0 rather than ending through ExitProcess.
    EXPECT_FALSE(r.exitedViaExitProcess);
    // With "now" there is no wait before the refused request.
    EXPECT_TRUE(r.Lines("sleep").empty());
    ASSERT_FALSE(r.Lines("message-box").empty());
    EXPECT_EQ(r.Lines("message-box").back(), BoxLine("Error ExitWindows Error #5"));
}

} // namespace
