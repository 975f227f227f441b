// prompts_pty_test.cpp - the host installer at a terminal: started on a
// pseudo-terminal as a person starts it, answered as a person types. The
// end of the input, an unknown word, the dialog's names, stdout sent to a
// file, Ctrl-C; and with stdin not a terminal, the notes of what was taken.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>

#include "process.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

using testsupport::FolderTree;
using testsupport::HostBinary;
using testsupport::PtyProcess;

class AtATerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why = PtyProcess::Unavailable();
        if (!why.empty())
            GTEST_SKIP() << why;
        fs::copy(testsupport::SamplePath("win98-k6417"), pc_, fs::copy_options::recursive);
        fs::create_directories(temp_);
        before_ = FolderTree(pc_);
    }

    std::vector<std::string> Installer(std::vector<std::string> options)
    {
        std::vector<std::string> argv = {HostBinary("idesetup")};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back("/D:K6417");
        return argv;
    }

    // The child's temporary folders go here, to see that none is left.
    testsupport::Environment Env() const { return {{"TMPDIR", temp_.string()}, {"TERM", "dumb"}}; }
    bool NoTemporaryLeft() const { return fs::is_empty(temp_); }

    testsupport::TempFolder tmp_{"prompts-pty-test"};
    fs::path pc_ = tmp_.path() / "pc";
    fs::path temp_ = tmp_.path() / "tmp";
    std::map<std::string, std::string> before_;
};

TEST_F(AtATerminal, TheEndOfTheInputAtTheConfirmationIsNo)
{
    PtyProcess p(Installer({"--machine", pc_.string()}), "", Env());
    ASSERT_TRUE(p.WaitFor("Are you sure to set up the BUS MASTER IDE driver?")) << p.Screen();
    ASSERT_TRUE(p.WaitFor("Answer [Y/n]: ")) << p.Screen();
    p.Type("\x04");
    testsupport::Ended e = p.Wait();
    EXPECT_EQ(e.status, 0) << p.Screen();
    EXPECT_NE(p.Screen().find("no (end of input)"), std::string::npos) << p.Screen();
    EXPECT_NE(p.Screen().find("buttons=yes-no answer=no"), std::string::npos) << p.Screen();
    EXPECT_NE(p.Screen().find("idesetup: stopped at \"Are you sure to set up the BUS MASTER IDE driver?\" (no); "
                              "nothing changed"),
              std::string::npos)
        << p.Screen();
    EXPECT_EQ(FolderTree(pc_), before_);
}

TEST_F(AtATerminal, AnUnknownWordIsAskedAgainAndTheDialogTakesItsWords)
{
    PtyProcess p(Installer({"--machine", pc_.string()}), "", Env());
    ASSERT_TRUE(p.WaitFor("Answer [Y/n]: ")) << p.Screen();
    p.Type("maybe\n");
    ASSERT_TRUE(p.WaitFor("\"maybe\" is not an answer here")) << p.Screen();
    ASSERT_TRUE(p.WaitFor("Answer [Y/n]: ")) << p.Screen();
    p.Type("y\n");
    ASSERT_TRUE(p.WaitFor("(*) Yes , I want to restart my computer now.")) << p.Screen();
    ASSERT_TRUE(p.WaitFor("now: restart now (1025, 1027)   later: restart in 30 seconds (1026, 1027)")) << p.Screen();
    ASSERT_TRUE(p.WaitFor("Answer [NOW/later/cancel] or a control's number (1025, 1026, 1027): ")) << p.Screen();
    p.Type("later\n");
    testsupport::Ended e = p.Wait();
    EXPECT_EQ(e.status, 0) << p.Screen();
    EXPECT_NE(p.Screen().find("clicks=1026,1027"), std::string::npos) << p.Screen();
    EXPECT_NE(p.Screen().find("idesetup: installed the K6417 driver ("), std::string::npos) << p.Screen();
    EXPECT_NE(p.Screen().find("Windows restarts in 30 seconds"), std::string::npos) << p.Screen();
    EXPECT_NE(FolderTree(pc_), before_);
}

// A person at the terminal is asked however stdout is sent elsewhere; the
// transcript goes where stdout goes, and only there.
TEST_F(AtATerminal, StdoutSentToAFileStillAsks)
{
    const fs::path transcript = tmp_.path() / "transcript.txt";
    PtyProcess p(Installer({"--machine", pc_.string()}), transcript.string(), Env());
    ASSERT_TRUE(p.WaitFor("Answer [Y/n]: ")) << p.Screen();
    p.Type("n\n");
    EXPECT_EQ(p.Wait().status, 0) << p.Screen();
    EXPECT_EQ(testsupport::ReadBytes(transcript),
              "message-box caption=\"Orv IDE Driver Setup\" text=\"Are you sure to set up the BUS MASTER IDE "
              "driver?\" buttons=yes-no answer=no\nexit code=0\n");
    EXPECT_EQ(p.Screen().find("message-box "), std::string::npos) << p.Screen();
    EXPECT_EQ(FolderTree(pc_), before_);
}

// The dialog does not close on cancel; with the input ended no one can
// close it, and the run is given up with the folder as it was.
TEST_F(AtATerminal, TheEndOfTheInputAtTheDialogGivesUpTheRun)
{
    PtyProcess p(Installer({"--machine", pc_.string()}), "", Env());
    ASSERT_TRUE(p.WaitFor("Answer [Y/n]: ")) << p.Screen();
    p.Type("yes\n");
    ASSERT_TRUE(p.WaitFor("Answer [NOW/later/cancel]")) << p.Screen();
    p.Type("\x04");
    testsupport::Ended e = p.Wait();
    EXPECT_EQ(e.status, 2) << p.Screen();
    EXPECT_NE(p.Screen().find("cancel (end of input)"), std::string::npos) << p.Screen();
    EXPECT_NE(p.Screen().find("idesetup: the input ended while the dialog DIALOG_COMPLETE was open, and cancel did "
                              "not close it"),
              std::string::npos)
        << p.Screen();
    EXPECT_EQ(FolderTree(pc_), before_);
}

// Ctrl-C ends the run as the signal would: nothing written, no temporary
// PC left behind.
TEST_F(AtATerminal, CtrlCEndsTheRunWithTheFolderAsItWas)
{
    for (const std::vector<std::string> &options :
         {std::vector<std::string>{"--machine", pc_.string()}, std::vector<std::string>{"--dry-run"},
          std::vector<std::string>{"--keep"}}) {
        SCOPED_TRACE(::testing::PrintToString(options));
        PtyProcess p(Installer(options), "", Env());
        ASSERT_TRUE(p.WaitFor("Answer [Y/n]: ")) << p.Screen();
        p.Type("y\n");
        ASSERT_TRUE(p.WaitFor("Answer [NOW/later/cancel]")) << p.Screen();
        p.Type("\x03");
        testsupport::Ended e = p.Wait();
        EXPECT_EQ(e.signal, SIGINT) << "status " << e.status << "\n" << p.Screen();
        EXPECT_EQ(p.Screen().find("change "), std::string::npos) << p.Screen();
        EXPECT_EQ(FolderTree(pc_), before_);
        EXPECT_TRUE(NoTemporaryLeft());
    }
}

// stdin not a terminal: each box takes its first button, as it always has,
// and stderr says which answers no one gave, and which were left over.
TEST_F(AtATerminal, WithoutATerminalTheAnswersTakenAreNoted)
{
    testsupport::Finished piped =
        testsupport::RunProcess(Installer({"--machine", pc_.string()}), "no\n", Env());
    EXPECT_EQ(piped.ended.status, 0) << piped.err;
    EXPECT_NE(piped.out.find("buttons=yes-no answer=yes"), std::string::npos) << piped.out;
    EXPECT_EQ(piped.err.substr(0, piped.err.find("idesetup: installed")),
              "idesetup: no answer for \"Are you sure to set up the BUS MASTER IDE driver?\": took yes\n"
              "idesetup: no answer for the dialog \" Setup Complete!\": clicked 1027\n");

    testsupport::Finished over = testsupport::RunProcess(
        {HostBinary("idesetup"), "--dry-run", "--answers", "no,later,yes", "/D:K6417"}, "", Env());
    EXPECT_EQ(over.err, "idesetup: answers left over: later,yes\n"
                        "idesetup: stopped at \"Are you sure to set up the BUS MASTER IDE driver?\" (no); "
                        "nothing changed\n");
    testsupport::Finished partly = testsupport::RunProcess(
        {HostBinary("idesetup"), "--dry-run", "--answers", "yes,1026", "/D:K6417"}, "", Env());
    EXPECT_EQ(partly.err.substr(0, partly.err.find("idesetup: installed")),
              "idesetup: no answer for the dialog \" Setup Complete!\": clicked 1027\n");
    testsupport::Finished quiet = testsupport::RunProcess(
        {HostBinary("idesetup"), "--quiet", "--answers", "no,later", "/D:K6417"}, "", Env());
    EXPECT_EQ(quiet.err, "");
    EXPECT_TRUE(NoTemporaryLeft());
}

} // namespace
