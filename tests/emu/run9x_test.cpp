// run9x_test.cpp - the run9x command against the host program: on a
// fresh copy of the sample PC each, the same transcript and the same
// folder left behind. (Its usage errors are with the other host programs'
// in tests/host/cli_test.cpp.)
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "realexe.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

struct Output {
    int status = -1;
    std::string out;
};

// A command's stdout and exit status.
Output Execute(const std::string &command)
{
    Output o;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return o;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        o.out.append(buf, n);
    int status = pclose(p);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

std::string Quoted(const std::string &s) { return "'" + s + "'"; }

// The transcript and the folder that --keep prints last.
std::pair<std::string, fs::path> Split(const std::string &out)
{
    size_t cut = out.rfind('\n', out.size() - 2);
    cut = cut == std::string::npos ? 0 : cut + 1;
    std::string folder = out.substr(cut, out.size() - cut - 1);
    return {out.substr(0, cut), fs::path(folder)};
}

// run9x takes the host programs' options before the executable or after it.
TEST(Run9x, PrintsWhatTheHostProgramPrintsAndLeavesTheSameFolder)
{
    SKIP_WITHOUT_EXECUTABLES();
    const std::string exePath = Quoted(std::string(IDE_WIN32_BIN) + "/idesetup.exe");
    const std::string options = " --keep --quiet --answers yes,later";
    for (const std::string &run9x : {Quoted(IDE_RUN9X) + " " + exePath + options, Quoted(IDE_RUN9X) + options + " " + exePath}) {
        SCOPED_TRACE(run9x);
        Output exe = Execute(run9x + " -- /D:K6417");
        Output host = Execute(Quoted(IDE_HOST_IDESETUP) + options + " -- /D:K6417");
        auto [exeTranscript, exeFolder] = Split(exe.out);
        auto [hostTranscript, hostFolder] = Split(host.out);
        EXPECT_EQ(exe.status, 0) << exe.out;
        EXPECT_EQ(exe.status, host.status);
        EXPECT_EQ(exeTranscript, hostTranscript);
        EXPECT_NE(exeTranscript.find("restart flags=2 result=1"), std::string::npos) << exe.out;
        ASSERT_TRUE(fs::is_directory(exeFolder)) << exe.out;
        ASSERT_TRUE(fs::is_directory(hostFolder)) << host.out;
        EXPECT_NE(exeFolder, hostFolder);
        EXPECT_TRUE(testsupport::FolderTree(exeFolder) == testsupport::FolderTree(hostFolder)) << "the folders differ";
        fs::remove_all(exeFolder);
        fs::remove_all(hostFolder);
    }
}

// The power cut and the failing call of the host programs, for the
// executable: the executable's own start code makes its first calls.
TEST(Run9x, APowerCutEndsTheRunWithStatus4AndAFailingCallIsSaid)
{
    SKIP_WITHOUT_EXECUTABLES();
    testsupport::TempFolder folder("run9x-test");
    const fs::path pc = folder.path() / "pc";
    fs::copy(fs::path(IDE_SOURCE_DIR) / "samples" / "win98-k6417", pc, fs::copy_options::recursive);
    const std::string exe = Quoted(IDE_RUN9X) + " " + Quoted(std::string(IDE_WIN32_BIN) + "/idesetup.exe") +
                            " --quiet --machine " + Quoted(pc.string());

    Output cut = Execute(exe + " --power-cut 1 -- /D:K6417");
    EXPECT_EQ(cut.status, 4);
    EXPECT_EQ(cut.out, "power-cut call=1 function=GetCommandLineA\n");

    Output failed = Execute(exe + " --fail CopyFileA:3 -- /D:K6417");
    EXPECT_EQ(failed.status, 0);
    EXPECT_NE(failed.out.find("Setup could not copy k6417.mpd! Please run setup again. "), std::string::npos)
        << failed.out;
}

} // namespace
