// cli_test.cpp - the four host programs' command lines as a person
// meets them, each program started as a process: --help and -h, --version,
// usage errors; then the option parser's GNU forms on their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host.h"
#include "options.h"
#include "process.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

using testsupport::HostBinary;
using testsupport::RunProcess;

struct Case {
    const char *program;
    std::vector<std::string> args;
    int status;
    std::string out; // stdout starts with this
    std::string err; // stderr is this (exactly)
};

std::string Try(const std::string &program, const std::string &problem)
{
    return program + ": " + problem + "\nTry '" + program + " --help' for more information.\n";
}

const std::string kVersion = std::string(" (idedriver) ") + IDE_VERSION + "\n";

std::vector<Case> HelpVersionAndUsage(const fs::path &tmp)
{
    const std::string dir = tmp.string();
    const std::string sample = testsupport::SamplePath("win98-k6417");
    std::vector<Case> cases;
    for (const char *p : {"idesetup", "ideremove", "run9x"}) {
        const std::string name = p;
        const std::string usage = "Usage: " + name + " [OPTION]... ";
        cases.push_back({p, {"--help"}, 0, usage, ""});
        cases.push_back({p, {"-h"}, 0, usage, ""});
        cases.push_back({p, {"--version"}, 0, name + kVersion, ""});
        cases.push_back({p, {"/D:K6417", "--help"}, 0, usage, ""}); // wherever it stands
        cases.push_back({p, {"--frobnicate"}, 2, "", Try(name, "unknown option --frobnicate")});
        cases.push_back({p, {"-x"}, 2, "", Try(name, "unknown option -x")});
        cases.push_back({p, {"--machine"}, 2, "", Try(name, "--machine needs a value (DIR)")});
        cases.push_back({p, {"--machine="}, 2, "", Try(name, "--machine needs a folder")});
        cases.push_back({p, {"--diff=yes"}, 2, "", Try(name, "--diff takes no value")});
        cases.push_back({p, {"--color=sometimes"}, 2, "", Try(name, "--color takes auto, always or never, not \"sometimes\"")});
        cases.push_back({p, {"--answers", "yes,maybe"}, 2, "",
                         Try(name, "unknown answer \"maybe\" in --answers (expected yes, no, ok, 1025, 1026, 1027, "
                                   "cancel, now or later)")});
        cases.push_back({p, {"--answers", "yes,\x1b[2Jx"}, 2, "",
                         Try(name, "unknown answer \"\\x1b[2Jx\" in --answers (expected yes, no, ok, 1025, 1026, "
                                   "1027, cancel, now or later)")});
    }
    for (const char *p : {"idesetup", "ideremove"})
        cases.push_back({p, {"--keep", "--machine", sample}, 2, "",
                         Try(p, "--keep keeps a temporary PC: give it with --dry-run or without --machine")});
    // run9x names what its EXE is when it is not an executable.
    std::ofstream(tmp / "text.exe") << "hello";
    cases.push_back({"run9x", {}, 2, "", Try("run9x", "the executable to run (EXE) is missing")});
    cases.push_back({"run9x", {"--answers", "yes"}, 2, "", Try("run9x", "the executable to run (EXE) is missing")});
    cases.push_back({"run9x", {dir}, 2, "", "run9x: " + dir + ": a folder, not an executable\n"});
    cases.push_back({"run9x", {dir + "/missing.exe"}, 2, "", "run9x: " + dir + "/missing.exe: no such file\n"});
    cases.push_back({"run9x", {"--dry-run", dir + "/text.exe", "/D:K6417"}, 2, "",
                     "run9x: " + dir + "/text.exe: not an executable (no MZ header)\n"});
    // idepc and its command.
    const std::string importUsage = "Usage: idepc import [OPTION]... --registry PC.REG";
    cases.push_back({"idepc", {"--help"}, 0, importUsage, ""});
    cases.push_back({"idepc", {"-h"}, 0, importUsage, ""});
    cases.push_back({"idepc", {"import", "--help"}, 0, importUsage, ""});
    cases.push_back({"idepc", {"import", "-h"}, 0, importUsage, ""});
    cases.push_back({"idepc", {"--version"}, 0, "idepc" + kVersion, ""});
    cases.push_back({"idepc", {}, 2, "", Try("idepc", "a command is missing (import)")});
    cases.push_back({"idepc", {"export"}, 2, "", Try("idepc", "unknown command \"export\" (the one command is import)")});
    cases.push_back({"idepc", {"--frobnicate"}, 2, "",
                     Try("idepc", "unknown option --frobnicate (the command comes first: idepc import ...)")});
    cases.push_back({"idepc", {"import", "--frobnicate"}, 2, "", Try("idepc", "unknown option --frobnicate")});
    cases.push_back({"idepc", {"import", "--registry", "PC.REG", "--driver-disk", "A", "OUT"}, 2, "",
                     Try("idepc", "--inf is missing")});
    cases.push_back({"idepc", {"import", "--registry", "R", "--inf", "I", "--driver-disk", "A"}, 2, "",
                     Try("idepc", "the machine folder to make (OUT) is missing")});
    cases.push_back({"idepc", {"import", "--registry", "R", "--inf", "I", "--driver-disk"}, 2, "",
                     Try("idepc", "--driver-disk needs a value (DIR|IMG|ISO)")});
    return cases;
}

TEST(HostCommandLine, HelpVersionAndUsageErrorsOfEachProgram)
{
    testsupport::TempFolder tmp("host-cli-test");
    for (const Case &c : HelpVersionAndUsage(tmp.path())) {
        std::vector<std::string> argv = {HostBinary(c.program)};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string what = std::string(c.program) + " " + ::testing::PrintToString(c.args);
        testsupport::Finished f = RunProcess(argv);
        EXPECT_EQ(f.ended.status, c.status) << what << "\n" << f.err;
        EXPECT_EQ(f.out.substr(0, c.out.size()), c.out) << what;
        if (c.out.empty())
            EXPECT_EQ(f.out, "") << what;
        EXPECT_EQ(f.err, c.err) << what;
    }
}

// Every option a program parses is in its --help, with the sections a
// reader (and help2man) looks for.
TEST(HostCommandLine, HelpListsEveryOptionAndTheSectionsAPersonLooksFor)
{
    host::HostOptions o;
    for (const char *p : {"idesetup", "ideremove", "run9x"}) {
        testsupport::Finished f = RunProcess({HostBinary(p), "--help"});
        for (const host::Option &option : host::HostOptionTable(o))
            EXPECT_NE(f.out.find(std::string("--") + option.name), std::string::npos) << p << ": " << option.name;
        for (const char *shown : {"\nWords:\n", "/D:K6407, /D:K6417 or /D:KQNEO", "\nOptions:\n", "\nAnswers:\n",
                                  "now ", "later ", "cancel ", "\nMachine folder:\n", "\nExit status:\n",
                                  "\nExamples:\n", "'--'"})
            EXPECT_NE(f.out.find(shown), std::string::npos) << p << ": " << shown;
    }
    testsupport::Finished remover = RunProcess({HostBinary("ideremove"), "--help"});
    EXPECT_NE(remover.out.find("/PRELOAD"), std::string::npos);
    testsupport::Finished idepc = RunProcess({HostBinary("idepc"), "--help"});
    for (const char *shown : {"--registry=PC.REG", "- reads it from stdin", "--inf=DIR", "--driver-disk=DIR",
                              "--iosubsys=DIR", "--cabs=DIR", "--windows=PATH", "--system=PATH", "--version=V",
                              "\nExit status:\n", "\nExamples:\n", "idepc --version"})
        EXPECT_NE(idepc.out.find(shown), std::string::npos) << shown;
}

struct Parsed {
    std::vector<std::string> words;
    std::vector<std::string> taken; // "name=value" in the order taken
    std::string error;
};

Parsed Parse(const std::vector<std::string> &args)
{
    Parsed p;
    auto take = [&p](const char *name) {
        return [&p, name](const std::string &v) { p.taken.push_back(std::string(name) + "=" + v); };
    };
    std::vector<host::Option> table = {
        {"machine", 'm', "DIR", "", take("machine")},
        {"diff", 'd', nullptr, "", take("diff")},
        {"quiet", 'q', nullptr, "", take("quiet")},
        {"color", 0, "WHEN", "", take("color"), true},
    };
    try {
        p.words = host::ParseOptions(table, args);
    } catch (const host::UsageError &e) {
        p.error = e.message;
    }
    return p;
}

TEST(HostCommandLine, OptionsAreReadInTheirGnuForms)
{
    struct Row {
        std::vector<std::string> args;
        std::vector<std::string> taken, words;
        std::string error;
    };
    const Row rows[] = {
        {{"--machine", "DIR", "/D:K6417"}, {"machine=DIR"}, {"/D:K6417"}, ""},
        {{"--machine=DIR"}, {"machine=DIR"}, {}, ""},
        {{"-m", "DIR"}, {"machine=DIR"}, {}, ""},
        {{"-mDIR"}, {"machine=DIR"}, {}, ""},
        {{"-dqmDIR", "W"}, {"diff=", "quiet=", "machine=DIR"}, {"W"}, ""},
        {{"/D:K6417", "--diff", "/PRELOAD"}, {"diff="}, {"/D:K6417", "/PRELOAD"}, ""},
        {{"--", "--diff", "-m"}, {}, {"--diff", "-m"}, ""},
        {{"-", "--diff"}, {"diff="}, {"-"}, ""},
        {{"--color"}, {"color="}, {}, ""},
        {{"--color", "never"}, {"color="}, {"never"}, ""}, // an optional value only after '='
        {{"--color=never"}, {"color=never"}, {}, ""},
        {{"--machine=a=b"}, {"machine=a=b"}, {}, ""},
        {{"--machine"}, {}, {}, "--machine needs a value (DIR)"},
        {{"-m"}, {}, {}, "-m needs a value (DIR)"},
        {{"--diff=1"}, {}, {}, "--diff takes no value"},
        {{"--mach", "DIR"}, {}, {}, "unknown option --mach"},
        {{"-dz"}, {}, {}, "unknown option -z"},
    };
    for (const Row &r : rows) {
        Parsed p = Parse(r.args);
        std::string what = ::testing::PrintToString(r.args);
        EXPECT_EQ(p.error, r.error) << what;
        if (r.error.empty()) {
            EXPECT_EQ(p.taken, r.taken) << what;
            EXPECT_EQ(p.words, r.words) << what;
        }
    }
}

} // namespace
