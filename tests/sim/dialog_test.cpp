// dialog_test.cpp - the completion dialog as the user works it, on the
// simulated PC's dialog engine: the choice each sequence of clicks gives,
// the cancel command that changes nothing, a missing template, and the
// engine's own handling of radio buttons and the terminal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "completion.h"
#include "dialog.h"
#include "programs.h"
#include "sim.h"

namespace {

// answers feed the simulated user, choice is what ShowCompleteDialog must return, and clicks is
// what the transcript must record.
struct Clicks {
    std::vector<std::string> answers;
    RestartChoice choice;
    const char *clicks; // as the transcript line lists them
};

// Ids 1025, 1026 and 1027 are the radio buttons and Finish (1027). "now" and "later" expand to a
// radio click followed by Finish, an empty list gets Finish alone, and with no radio click the
// choice is RESTART_NOW.
const std::vector<Clicks> kClicks = {
    {{}, RESTART_NOW, "1027"},                          // Finish at once
    {{"1027"}, RESTART_NOW, "1027"},
    {{"1026", "1027"}, RESTART_LATER, "1026,1027"},
    {{"1026", "1025", "1027"}, RESTART_NOW, "1026,1025,1027"},
    {{"later"}, RESTART_LATER, "1026,1027"},
    {{"now"}, RESTART_NOW, "1025,1027"},
    {{"cancel"}, RESTART_NOW, "cancel,1027"},           // cancel leaves it open
    {{"1026", "cancel", "cancel", "1027"}, RESTART_LATER, "1026,cancel,cancel,1027"},
};

RestartChoice RunDialog(sim::Pc &pc, const sim::Program &program, sim::RunResult *result)
{
    // -1 shows whether ShowCompleteDialog returned at all; program supplies the dialog resources.
    RestartChoice choice = -1;
    *result = pc.Invoke(
        [&] {
            ProgramState = ProgramStateData{};
            choice = ShowCompleteDialog();
        },
        &program);
    return choice;
}

TEST(CompleteDialog, TheLastRadioClickBeforeFinishDecides)
{
    // The two programs share the dialog; only their captions differ, and the setup caption starts
    // with a space.
    const struct {
        const sim::Program *program;
        const char *caption;
    } programs[] = {{&host::IdeSetup(), "\" Setup Complete!\""},
                    {&host::IdeRemove(), "\"Remove Complete!\""}};
    for (const auto &p : programs) {
        for (const Clicks &row : kClicks) {
            sim::Pc pc;
            pc.SetAnswers(row.answers);
            sim::RunResult r;
            RestartChoice choice = RunDialog(pc, *p.program, &r);
            SCOPED_TRACE(std::string(p.program->name) + " " + row.clicks);
            EXPECT_EQ(choice, row.choice);
            // Exactly one dialog line per run, always with result=1, whatever was clicked.
            EXPECT_EQ(r.Lines("dialog"),
                      std::vector<std::string>{std::string("dialog name=DIALOG_COMPLETE caption=") +
                                               p.caption + " clicks=" + row.clicks + " result=1"});
        }
    }
}

// A program without the template: DialogBoxParamA fails as on Windows, the
// choice stays 0, and the restart comes after the wait.
TEST(CompleteDialog, MissingTemplateLeavesChoiceZeroAndTheRestartWaits)
{
    static const unsigned char kNoResources[] = {0};
    sim::Program bare = host::IdeSetup();
    // A zero-sized resource block, so the template lookup finds nothing.
    bare.resources = kNoResources;
    bare.resourcesSize = 0;
    sim::Pc pc;
    RestartChoice choice = -1;
    INT_PTR direct = 0;
    DWORD error = 0;
    sim::RunResult r = pc.Invoke(
        [&] {
            ProgramState = ProgramStateData{};
            // Called directly first to capture the raw return value and the last error;
            // ShowCompleteDialog then repeats the same failing call, which is why the transcript
            // holds two identical dialog lines.
            direct = DialogBoxParamA(GetModuleHandleA(NULL), "DIALOG_COMPLETE", NULL,
                                     CompleteDialogProc, 0);
            error = GetLastError();
            choice = ShowCompleteDialog();
            // With choice 0 the restart comes only after a 30000 ms sleep.
            FinishWithRestart(choice);
        },
        &bare);
    EXPECT_EQ(direct, -1);
    EXPECT_EQ(error, DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(choice, 0);
    EXPECT_EQ(r.Transcript(), "dialog name=DIALOG_COMPLETE result=-1 error=1814\n"
                              "dialog name=DIALOG_COMPLETE result=-1 error=1814\n"
                              "sleep ms=30000\n"
                              "restart flags=2 result=1\n"
                              "exit code=0\n");
}

// The procedure counts only a click: the whole wParam, notification 0.
TEST(CompleteDialog, ProcedureIgnoresEverythingButTheThreeClicks)
{
    sim::Pc pc;
    pc.Invoke([] {
        ProgramState = ProgramStateData{};
        // Preset to RESTART_LATER so that any ignored message visibly leaves it unchanged.
        ProgramState.Choice = RESTART_LATER;
        HWND none = NULL;
        EXPECT_EQ(CompleteDialogProc(none, WM_COMMAND, IDCANCEL, 0), FALSE);
        // The notification code 5 in the high word makes wParam differ from 1025, so the click is
        // not counted.
        EXPECT_EQ(CompleteDialogProc(none, WM_COMMAND, 1025 | (5 << 16), 0), FALSE); // double click
        EXPECT_EQ(CompleteDialogProc(none, WM_COMMAND, 1024, 0), FALSE);
        EXPECT_EQ(CompleteDialogProc(none, 0x0010 /* WM_CLOSE */, 0, 0), FALSE);
        EXPECT_EQ(ProgramState.Choice, RESTART_LATER);
        // Only a plain 1025 click returns TRUE and switches the choice to RESTART_NOW.
        EXPECT_EQ(CompleteDialogProc(none, WM_COMMAND, 1025, 0), TRUE);
        EXPECT_EQ(ProgramState.Choice, RESTART_NOW);
    });
}

// --- the engine ---

struct Seen {
    WPARAM wParam;
    bool fromControl;
    int now, later; // the radio buttons' states when the procedure heard of it
};
// A dialog procedure cannot capture state, so what it sees is recorded in this global, which is
// cleared before each run.
std::vector<Seen> g_seen;

// Checks nothing itself, so what it sees is the engine's doing.
INT_PTR CALLBACK WatchingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // lParam is nonzero only for commands sent by a control; the engine sends cancel with lParam
    // 0, as g_seen[3] shows.
    if (message == WM_INITDIALOG || message == WM_COMMAND)
        g_seen.push_back({wParam, lParam != 0, sim::DialogButtonState(dialog, 1025),
                          sim::DialogButtonState(dialog, 1026)});
    // Ending with 7 shows that the engine passes the procedure's own value back as
    // DialogBoxParamA's result.
    if (message == WM_COMMAND && wParam == 1027)
        EndDialog(dialog, 7);
    return TRUE;
}

TEST(DialogEngine, AutoRadioClickChecksItClearsItsGroupThenNotifies)
{
    sim::Pc pc;
    pc.SetAnswers({"1026", "1025", "cancel", "1027"});
    g_seen.clear();
    INT_PTR result = 0;
    sim::RunResult r = pc.Invoke(
        [&] { result = DialogBoxParamA(GetModuleHandleA(NULL), "dialog_complete", NULL, WatchingProc, 0); },
        &host::IdeSetup());
    EXPECT_EQ(result, 7);
    // One entry for WM_INITDIALOG plus one for each of the four answers.
    ASSERT_EQ(g_seen.size(), 5u);
    EXPECT_EQ(g_seen[0].now, 0); // WM_INITDIALOG: nothing checked yet
    EXPECT_EQ(g_seen[0].later, 0);
    EXPECT_EQ(g_seen[1].wParam, 1026u);
    EXPECT_TRUE(g_seen[1].fromControl);
    EXPECT_EQ(g_seen[1].now, 0);
    EXPECT_EQ(g_seen[1].later, 1);
    EXPECT_EQ(g_seen[2].wParam, 1025u);
    EXPECT_EQ(g_seen[2].now, 1);
    EXPECT_EQ(g_seen[2].later, 0);
    EXPECT_EQ(g_seen[3].wParam, WPARAM(IDCANCEL));
    EXPECT_FALSE(g_seen[3].fromControl);
    EXPECT_EQ(g_seen[4].wParam, 1027u);
    EXPECT_EQ(r.Lines("dialog"),
              std::vector<std::string>{"dialog name=dialog_complete caption=\" Setup Complete!\" "
                                       "clicks=1026,1025,cancel,1027 result=7"});
}

TEST(DialogEngine, AnswerTheDialogDoesNotOfferIsAMachineError)
{
    // An answer the dialog does not offer, whether a word or an unknown id, throws MachineError
    // instead of being ignored.
    for (const char *answer : {"yes", "1030", "65535"}) {
        sim::Pc pc;
        pc.SetAnswers({answer});
        EXPECT_THROW(pc.Invoke([] { ShowCompleteDialog(); }, &host::IdeSetup()), sim::MachineError)
            << answer;
    }
}

TEST(DialogEngine, PersonAtTheTerminalSeesTheTemplateAndChooses)
{
    sim::Pc pc;
    // "nonsense" is refused with a message, and the empty line then ends the dialog as Finish,
    // which gives clicks=1026,1027.
    std::istringstream in("1026\nnonsense\n\n");
    std::ostringstream out;
    pc.SetInteractive(true);
    pc.SetTerminal(in, out);
    sim::RunResult r;
    EXPECT_EQ(RunDialog(pc, host::IdeSetup(), &r), RESTART_LATER);
    std::string screen = out.str();
    // The screen must show the radio buttons both before the 1026 click and after it, plus the
    // rejection message.
    for (const char *shown :
         {"|  Setup Complete!", "Before you continue to install  driver, you must restart your computer.",
          "Warning: You must save all  working jobs, before press any button!",
          "(*) Yes , I want to restart my computer now.", "( ) No,   Let system reboot after 30 seconds.",
          "(*) No,   Let system reboot after 30 seconds.", "[ Finish ]", "\"nonsense\" is not an answer here"})
        EXPECT_NE(screen.find(shown), std::string::npos) << shown << "\n" << screen;
    EXPECT_EQ(r.Lines("dialog"), std::vector<std::string>{"dialog name=DIALOG_COMPLETE caption=\" Setup "
                                                          "Complete!\" clicks=1026,1027 result=1"});
}

} // namespace
