// agreement_test.cpp - whole runs of the shipped executables on the
// simulated PC, beside the host build: installs and removes on the sample
// PCs and on Windows 95, 98 and NT PCs (the controller present or not),
// the answers at each box and the dialog, command lines up to and beyond
// their limit. In every case the two must agree: the same transcript,
// every file byte for byte, the same registry. A few lines each case must
// show keep both from agreeing on doing nothing.
#include <gtest/gtest.h>

#include "worlds.h"

namespace {

using worlds::Sample;
using worlds::SampleOn;

// Step is one run of one program on the case's PCs; the answers are handed out in order to the
// boxes and the dialog it shows, and in the expected lines "later" and "now" turn up in the
// dialog's clicks as 1026,1027 and 1025,1027.
struct Step {
    std::string program; // idesetup or ideremove
    // The tail is passed as written, so leading and trailing blanks and tabs reach the program,
    // which the blanks-and-tabs case relies on.
    std::string tail;
    std::vector<std::string> answers;
};

// Case holds one world, made by build, whose steps all run in turn on the same pair of PCs, so a
// remove step sees what the install step before it left.
struct Case {
    const char *name;
    std::function<void(sim::Pc &)> build;
    std::vector<Step> steps;
    std::vector<std::string> shown;    // lines some step's transcript holds
    std::vector<std::string> notShown; // lines no step's transcript holds
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

const std::string kConfirmSetup = "message-box caption=\"Orv IDE Driver Setup\" text=\"Are you sure to set up the "
                                  "BUS MASTER IDE driver?\" buttons=yes-no";
const std::string kConfirmRemove = "message-box caption=\"Orv IDE Driver Uninstall!\" text=\"Are you sure to remove "
                                   "the BUS MASTER IDE driver?\" buttons=yes-no";
const std::string kFormatError = "message-box caption=\"SET UP ERROR!\" text=\"Command line parameter format "
                                 "error! \" buttons=ok answer=ok";
const std::string kNotFound = "message-box caption=\"Setup Error\" text=\"Orv IDE controller not found!\" "
                              "buttons=ok answer=ok";
const std::string kRestart = "restart flags=2 result=1";
const std::string kDiskMissing = "message-box caption=\"SET UP ERROR!\" text=\"Setup file ";
// Stops before buttons and answer, so it matches the remover's box whatever those are.
const std::string kRemoveNotFound = "message-box caption=\"Remove Error\" text=\"Orv IDE controller not found!\"";
// Ends at "clicks=" so each case appends the clicks it expects and the result, e.g. "1026,1027
// result=1" for the answers yes, later.
const std::string kSetupDone = "dialog name=DIALOG_COMPLETE caption=\" Setup Complete!\" clicks=";
// The deletion of the controller's PCI enumeration key, which the install cases expect on a PC
// with the controller and the Windows 95 and no-controller cases expect to be absent.
const std::string kStaleKey = "change deleted key HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_1E6B&DEV_6417&SUBSYS_00000000&REV_01";
const std::string kToken = "debug-output text=\"Setting token\"";
const std::string kMismatch = "message-box caption=\"SET UP ERROR!\" text=\"The driver does not match the IDE "
                              "controller! Setup fail! \" buttons=ok answer=ok";

// "/D:K6417 /XXX..." of the given length.
std::string TailOf(size_t length) { return "/D:K6417 /" + std::string(length - 10, 'X'); }

// Builds the NT sample first, then sets the compatibility mode, so the mode is applied on top of
// the NT setup that SampleOn has made.
std::function<void(sim::Pc &)> NtInWin98Mode(const std::string &sample)
{
    // Captures the sample by value because the builder is called after the argument reference is
    // gone.
    return [sample](sim::Pc &pc) {
        SampleOn(sample, sim::Version::NT)(pc);
        pc.SetCompatibilityMode(sim::Version::Win98);
    };
}

// A sample PC on which the calls named fail (every call, with this error).
std::function<void(sim::Pc &)> Failing(const std::string &sample, sim::Version v,
                                       const std::vector<std::pair<std::string, DWORD>> &calls)
{
    // Copies sample, v and calls, since the builder runs long after Cases() has returned.
    return [=](sim::Pc &pc) {
        SampleOn(sample, v)(pc);
        // Each pair adds one failure, so naming two functions makes both fail on the same PC.
        for (const auto &c : calls)
            pc.Fail({c.first, 0, c.second});
    };
}

// A PC that holds nothing but its folders (no class INF, no driver disk files).
std::function<void(sim::Pc &)> Blank(sim::Version v)
{
    // A fresh Pc with only its version set.
    return [v](sim::Pc &pc) { pc.SetVersion(v); };
}

std::vector<Case> Cases()
{
    // Shared by steps whose only answer is Yes at the confirmation.
    const std::vector<std::string> yes = {"yes"};
    // The length cases build their tail with TailOf: "/D:K6417 /" is 10 characters, so TailOf(259)
    // adds 249 X's for 259 in all and must reach the confirmation, while TailOf(260) must give the
    // format error.
    return {
        // --- the answers at each box and the dialog ---
        {"the sample: restart later", Sample("win98-k6417"), {{"idesetup", "/D:K6417", {"yes", "later"}}},
         {kConfirmSetup + " answer=yes", kSetupDone + "1026,1027 result=1", "sleep ms=30000", kRestart, kStaleKey}},
        {"the sample: restart now", Sample("win98-k6417"), {{"idesetup", "/D:K6417", {"yes", "now"}}},
         {kSetupDone + "1025,1027 result=1", kRestart}, {"sleep ms=30000"}},
        {"the sample: no at the confirmation", Sample("win98-k6417"), {{"idesetup", "/D:K6417", {"no"}}},
         {kConfirmSetup + " answer=no", "exit code=0"}, {kRestart}},
        {"the sample: cancel in the dialog, then Finish", Sample("win98-k6417"),
         {{"idesetup", "/D:K6417", {"yes", "cancel", "1027"}}}, {kSetupDone + "cancel,1027 result=1"}},
        {"the sample: the choice changed twice", Sample("win98-k6417"),
         {{"idesetup", "/D:K6417", {"yes", "1026", "1025", "1026", "1027"}}},
         {kSetupDone + "1026,1025,1026,1027 result=1", "sleep ms=30000"}},
        {"the remover: no at the confirmation", Sample("win98-k6417"), {{"ideremove", "/D:K6417", {"no"}}},
         {kConfirmRemove + " answer=no"}, {kRestart}},

        // --- installs and removes on the sample PCs ---
        {"K6417: install, then remove", Sample("win98-k6417"),
         {{"idesetup", "/D:K6417", yes}, {"ideremove", "/D:K6417", yes}},
         {kConfirmRemove + " answer=yes", "change deleted key HKEY_LOCAL_MACHINE\\SOFTWARE\\ORV\\K6417"}},
        {"KQ Neo: install, then remove", Sample("win98-k6417"),
         {{"idesetup", "/D:KQNEO", yes}, {"ideremove", "/D:KQNEO", yes}}, {kRestart}},
        {"K6407: install, then remove with /PRELOAD", Sample("win98-k6407"),
         {{"idesetup", "/D:K6407", {"yes", "later"}}, {"ideremove", "/D:K6407 /PRELOAD", yes}}, {kRestart}},
        {"the earlier driver removed with /PRELOAD", Sample("win98-k6417"),
         {{"ideremove", "/D:K6417 /PRELOAD", yes}},
         {"change deleted file C:\\WINDOWS\\OPTIONS\\CABS\\k6417.mpd"}},
        {"Windows 95 without a controller: install, then remove", Sample("win95-none"),
         {{"idesetup", "/D:K6417", yes}, {"ideremove", "/D:K6417", yes}}, {kNotFound}},
        {"installed twice", Sample("win98-k6417"), {{"idesetup", "/D:K6417", yes}, {"idesetup", "/D:K6417", yes}},
         {kRestart}},

        // --- Windows 95, 98 and NT ---
        {"the K6417 PC on Windows 95", SampleOn("win98-k6417", sim::Version::Win95),
         {{"idesetup", "/D:K6417", yes}, {"ideremove", "/D:K6417", yes}}, {kStaleKey}, {kNotFound}},
        {"NT with the controller: found through the Setup API, install and remove",
         SampleOn("win98-k6417", sim::Version::NT),
         {{"idesetup", "/D:K6417", {"yes", "now"}}, {"ideremove", "/D:K6417", yes}},
         {kSetupDone + "1025,1027 result=1", kToken, kRestart, kStaleKey}, {kNotFound}},
        {"NT with the K6407", SampleOn("win98-k6407", sim::Version::NT),
         {{"idesetup", "/D:K6407", {"yes", "later"}}, {"ideremove", "/D:K6407 /PRELOAD", yes}},
         {kToken}, {kNotFound}},
        {"NT in Windows 98 compatibility mode with the controller", NtInWin98Mode("win98-k6417"),
         {{"idesetup", "/D:K6417", yes}, {"ideremove", "/D:K6417", yes}}, {kToken, kStaleKey}, {kNotFound}},
        {"NT without a controller", SampleOn("win95-none", sim::Version::NT),
         {{"idesetup", "/D:K6417", yes}, {"ideremove", "/D:K6417", yes}}, {kNotFound, kToken}},
        // (Away from the driver disk the installer stops at its first box.)
        {"a blank Windows 95 PC", Blank(sim::Version::Win95),
         {{"idesetup", "/D:K6417", {}}, {"ideremove", "/D:K6417", {}}},
         {kDiskMissing + "orvhdd.inf not found!", kRemoveNotFound}},
        {"a blank Windows 98 PC", Blank(sim::Version::Win98), {{"idesetup", "/D:KQNEO", {}}},
         {kDiskMissing + "kqhdd.inf not found!"}},
        {"a blank NT PC", Blank(sim::Version::NT), {{"idesetup", "/D:K6407", {}}, {"ideremove", "/D:K6407", {}}},
         {kDiskMissing + "orvhdd.inf not found!", kRemoveNotFound, kToken}},

        // --- what fails on the way to the restart (messages made with wsprintfA) ---
        {"NT: the token can't be opened", Failing("win98-k6417", sim::Version::NT, {{"OpenProcessToken", 5}}),
         {{"idesetup", "/D:K6417", yes}},
         {"message-box caption=null text=\"OpenProcessToken Error #5\" buttons=ok answer=ok",
          "text=\"AdjustTokenPrivileges Error #6\"", "text=\"Error ExitWindows Error #1314\""}},
        {"the restart refused", Failing("win98-k6417", sim::Version::Win98, {{"ExitWindowsEx", 1235}}),
         {{"idesetup", "/D:K6417", yes}, {"ideremove", "/D:K6417", yes}},
         {"restart flags=2 result=0", "text=\"Error ExitWindows Error #1235\""}},
        {"the dialog can't be shown", Failing("win98-k6417", sim::Version::Win98, {{"DialogBoxParamA", 1814}}),
         {{"idesetup", "/D:K6417", yes}}, {"dialog name=DIALOG_COMPLETE result=-1 error=1814", kRestart}},

        // --- command lines ---
        {"no command line", Sample("win98-k6417"), {{"idesetup", "", {}}, {"ideremove", "", {}}},
         {"message-box caption=\"SET UP ERROR!\" text=\"Driver Name Not Found! \" buttons=ok answer=ok"}},
        // An unknown driver is taken as the K6407's, which is not for this board.
        {"an unknown driver", Sample("win98-k6417"), {{"idesetup", "/D:K9999", {}}, {"ideremove", "/D:K9999", yes}},
         {kMismatch}},
        {"a word too many", Sample("win98-k6417"), {{"idesetup", "/D:K6417 oops", {}}}, {kFormatError}},
        {"blanks and tabs around the words", Sample("win98-k6417"),
         {{"idesetup", "  /D:K6417\t", yes}, {"ideremove", "\t/D:K6417   /PRELOAD ", yes}}, {kRestart}},
        {"lower case", Sample("win98-k6417"), {{"idesetup", "/d:k6417", yes}}},
        {"259 characters are taken", Sample("win98-k6417"),
         {{"idesetup", TailOf(259), {"no"}}, {"ideremove", TailOf(259), {"no"}}},
         {kConfirmSetup + " answer=no", kConfirmRemove + " answer=no"}, {kFormatError}},
        {"260 characters are refused", Sample("win98-k6417"),
         {{"idesetup", TailOf(260), {}}, {"ideremove", TailOf(260), {}}}, {kFormatError}},
    };
}

// The fixture adds nothing; each instance gets one Case from Cases().
class Agreement : public ::testing::TestWithParam<Case> {};

TEST_P(Agreement, TheExecutablesDoWhatTheHostBuildDoes)
{
    // Skips, rather than fails, when the shipped executables are not there to run.
    SKIP_WITHOUT_EXECUTABLES();
    const Case &c = GetParam();
    // Both PCs of the pair are made by the same builder, one for the host build and one for the
    // executables.
    worlds::Pair pcs(c.build);
    std::string all;
    for (const Step &s : c.steps) {
        SCOPED_TRACE(s.program + " \"" + s.tail + "\"");
        // Runs the step in both worlds with the same tail and answers and returns what each
        // showed.
        auto [host, exe] = pcs.Run(s.program, s.tail, s.answers);
        // Compared after every step, not only at the end, so the SCOPED_TRACE names the first step
        // at which the two part.
        worlds::ExpectSameOutcome(host, exe);
        worlds::ExpectSamePc(pcs.host, pcs.exe);
        // Only the executables' transcripts are gathered for the shown and notShown lines, after
        // the checks above have compared each step with the host build's.
        all += exe.transcript;
    }
    // A plain substring search over all steps joined, so a line may come from any step; a case
    // with several steps cannot say which one showed it.
    for (const std::string &line : c.shown)
        EXPECT_NE(all.find(line), std::string::npos) << "missing: " << line << "\n" << all;
    // Each notShown line must be absent from every step, e.g. kNotFound on the NT PC with the
    // controller, where finding it would mean the Setup API search failed in both.
    for (const std::string &line : c.notShown)
        EXPECT_EQ(all.find(line), std::string::npos) << "shown: " << line << "\n" << all;
}

// Test names are the case names with every character that is not a letter or digit turned to '_',
// e.g. "the sample: restart later" becomes "the_sample__restart_later"; two case names that differ
// only in such characters would give the same name.
INSTANTIATE_TEST_SUITE_P(WholeRuns, Agreement, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; p++)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

} // namespace
