// prompts_test.cpp - the person at the terminal, with the terminal as
// streams: what a box and the dialog ask, what Enter, a letter, an unknown
// word and the end of the input choose. (tests/host/prompts_pty_test.cpp runs
// the host programs on a real pseudo-terminal.)
#include <gtest/gtest.h>

#include <sstream>

#include "completion.h"
#include "programs.h"
#include "sim.h"

namespace {

// Box types the programs do not use, so platform.h does not name them.
constexpr UINT kOkCancel = 0x01, kAbortRetryIgnore = 0x02, kYesNoCancel = 0x03, kRetryCancel = 0x05;

struct Asked {
    int pressed = 0;
    std::string screen;
    sim::RunResult run;
};

Asked AskBox(UINT type, const std::string &typed)
{
    sim::Pc pc;
    std::istringstream in(typed);
    std::ostringstream out;
    pc.SetInteractive(true);
    pc.SetTerminal(in, out);
    Asked a;
    a.run = pc.Invoke([&] { a.pressed = MessageBoxA(nullptr, "Go on?", "Title", type); });
    a.screen = out.str();
    return a;
}

TEST(Prompts, ABoxNamesItsChoicesWithEntersInCapitalsAndTheEndOfInputTakesTheSafeOne)
{
    struct Row {
        const char *what;
        UINT type;
        std::string typed;
        int pressed;
        const char *prompt;
    };
    const Row rows[] = {
        {"yes/no: Enter is yes", MB_YESNO, "\n", IDYES, "Answer [Y/n]: "},
        {"yes/no: a letter", MB_YESNO, "n\n", IDNO, "Answer [Y/n]: "},
        {"yes/no: a word in any case, blanks around", MB_YESNO, "  No \n", IDNO, "[Y/n]"},
        {"yes/no: the end of the input is no", MB_YESNO, "", IDNO, "[Y/n]"},
        {"yes/no: the end of the input after an unknown word", MB_YESNO, "maybe\n", IDNO, "[Y/n]"},
        {"yes/no/cancel: the end of the input is cancel", kYesNoCancel, "", IDCANCEL, "Answer [Y/n/c]: "},
        {"ok/cancel: the end of the input is cancel", kOkCancel, "", IDCANCEL, "Answer [O/c]: "},
        {"ok: the end of the input is ok", MB_OK, "", IDOK, "Answer [O]: "},
        {"abort/retry/ignore: the end of the input is abort", kAbortRetryIgnore, "", 3, "Answer [A/r/i]: "},
        {"retry/cancel: a word", kRetryCancel, "retry\n", 4, "Answer [R/c]: "},
    };
    for (const Row &r : rows) {
        Asked a = AskBox(r.type, r.typed);
        EXPECT_EQ(a.pressed, r.pressed) << r.what;
        EXPECT_NE(a.screen.find(r.prompt), std::string::npos) << r.what << "\n" << a.screen;
        EXPECT_FALSE(a.run.events[0].unanswered) << r.what; // the person answered, or the input ended
    }
}

TEST(Prompts, AnUnknownWordSaysWhyAndAsksAgain)
{
    Asked a = AskBox(MB_YESNO, "maybe\ny\n");
    EXPECT_EQ(a.pressed, IDYES);
    EXPECT_NE(a.screen.find("\"maybe\" is not an answer here: type yes, no (or y, n), or press Enter for yes\n"
                            "Answer [Y/n]: "),
              std::string::npos)
        << a.screen;
    // Drawn once: asking again does not draw the box again.
    EXPECT_EQ(a.screen.find("Go on?"), a.screen.rfind("Go on?"));
    Asked eof = AskBox(MB_YESNO, "");
    EXPECT_NE(eof.screen.find("Answer [Y/n]: no (end of input)\n"), std::string::npos) << eof.screen;
}

// A box is drawn whatever its caption and text hold.
TEST(Prompts, ALongCaptionIsDrawnOnLinesOfItsOwn)
{
    sim::Pc pc;
    std::istringstream in("\n");
    std::ostringstream out;
    pc.SetInteractive(true);
    pc.SetTerminal(in, out);
    const std::string caption(70, 'c');
    pc.Invoke([&] { EXPECT_EQ(MessageBoxA(nullptr, "Go on?", caption.c_str(), MB_OK), IDOK); });
    EXPECT_NE(out.str().find("| " + std::string(56, 'c') + " |\n| " + std::string(14, 'c')), std::string::npos)
        << out.str();
}

struct Dialog {
    RestartChoice choice = 0;
    std::string screen;
    sim::RunResult run;
    std::string error; // a MachineError's message
};

Dialog AskDialog(const std::string &typed)
{
    sim::Pc pc;
    std::istringstream in(typed);
    std::ostringstream out;
    pc.SetInteractive(true);
    pc.SetTerminal(in, out);
    Dialog d;
    try {
        d.run = pc.Invoke([&] { d.choice = ShowCompleteDialog(); }, &host::IdeSetup());
    } catch (const sim::MachineError &e) {
        d.error = e.message;
    }
    d.screen = out.str();
    return d;
}

TEST(Prompts, TheDialogOffersNowLaterAndCancelByName)
{
    struct Row {
        const char *what;
        std::string typed;
        RestartChoice choice;
        const char *clicks;
    };
    const Row rows[] = {
        {"now", "now\n", RESTART_NOW, "1025,1027"},
        {"later", "LATER\n", RESTART_LATER, "1026,1027"},
        {"Enter: the default button, with the radio button checked", "\n", RESTART_NOW, "1027"},
        {"a control's number still works", "1026\n1027\n", RESTART_LATER, "1026,1027"},
        {"cancel leaves the dialog open, as on Windows", "cancel\nlater\n", RESTART_LATER, "cancel,1026,1027"},
        {"an unknown word is asked again", "soon\nnow\n", RESTART_NOW, "1025,1027"},
    };
    for (const Row &r : rows) {
        Dialog d = AskDialog(r.typed);
        ASSERT_EQ(d.error, "") << r.what;
        EXPECT_EQ(d.choice, r.choice) << r.what;
        EXPECT_EQ(d.run.events.at(0).answer, r.clicks) << r.what;
        EXPECT_NE(d.screen.find("now: restart now (1025, 1027)   later: restart in 30 seconds (1026, 1027)   "
                                "cancel: Escape\n"),
                  std::string::npos)
            << r.what << "\n"
            << d.screen;
    }
    // The choice Enter makes is in capitals: the radio button checked now.
    Dialog d = AskDialog("1026\n\n");
    EXPECT_NE(d.screen.find("Answer [NOW/later/cancel] or a control's number (1025, 1026, 1027): "),
              std::string::npos)
        << d.screen;
    EXPECT_NE(d.screen.find("Answer [now/LATER/cancel] or a control's number (1025, 1026, 1027): "),
              std::string::npos)
        << d.screen;
    EXPECT_EQ(d.choice, RESTART_LATER);
    Dialog unknown = AskDialog("soon\nnow\n");
    EXPECT_NE(unknown.screen.find("\"soon\" is not an answer here: type now, later, cancel or a control's number "
                                  "(1025, 1026, 1027)\n"),
              std::string::npos)
        << unknown.screen;
}

// The end of the input is cancel; the completion dialog does not close on
// it, and with no one left to answer, the run can't go on.
TEST(Prompts, TheEndOfTheInputAtTheDialogIsCancelAndNoOneIsLeftToCloseIt)
{
    for (const char *typed : {"", "1026\n"}) {
        Dialog d = AskDialog(typed);
        EXPECT_EQ(d.error, "the input ended while the dialog DIALOG_COMPLETE was open, and cancel did not close it")
            << typed;
        EXPECT_NE(d.screen.find("cancel (end of input)\n"), std::string::npos) << d.screen;
    }
}

// Without a person, the answers that run out are taken as the box's first
// button and the dialog's default, and the events say no one gave them.
TEST(Prompts, WithoutAPersonTheDefaultsAreTakenAndMarkedUnanswered)
{
    sim::Pc pc;
    pc.SetAnswers({"no", "later", "yes"});
    sim::RunResult r = pc.Invoke(
        [] {
            MessageBoxA(nullptr, "First?", "T", MB_YESNO);
            ShowCompleteDialog();
            MessageBoxA(nullptr, "Second?", "T", MB_YESNO);
            MessageBoxA(nullptr, "Third!", "T", MB_OK);
            ShowCompleteDialog();
        },
        &host::IdeSetup());
    std::vector<std::pair<std::string, bool>> seen;
    for (const sim::Event &e : r.events)
        if (e.kind == "message-box" || e.kind == "dialog")
            seen.push_back({e.text + " " + e.answer, e.unanswered});
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"First? no", false},
                                                               {" Setup Complete! 1026,1027", false},
                                                               {"Second? yes", false},
                                                               {"Third! ok", true},
                                                               {" Setup Complete! 1027", true}}));
    EXPECT_TRUE(pc.UnusedAnswers().empty());
    pc.SetAnswers({"yes", "now", "ok"});
    pc.Invoke([] { MessageBoxA(nullptr, "Only?", "T", MB_YESNO); });
    EXPECT_EQ(pc.UnusedAnswers(), (std::vector<std::string>{"now", "ok"}));
}

} // namespace
