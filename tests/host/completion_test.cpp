// completion_test.cpp - the bash completion of the host programs: what TAB
// offers after a line typed so far, and that it knows every option the
// programs take and every driver word.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host.h"
#include "process.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

const std::string kScript = std::string(IDE_SOURCE_DIR) + "/host/bash-completion/idedriver.bash";

std::string Bash()
{
    for (const char *path : {"/bin/bash", "/usr/bin/bash"})
        if (access(path, X_OK) == 0)
            return path;
    return "";
}

// What the completion offers after line (the cursor at its end), one
// candidate a line, in bash's default COMP_WORDBREAKS.
std::string Offered(const std::string &line, const fs::path &cwd)
{
    std::string script = "cd '" + cwd.string() + "' && source '" + kScript +
                         "' && COMP_LINE=\"$1\" && COMP_POINT=${#1} && { _idedriver; printf '%s\\n' \"${COMPREPLY[@]}\"; }";
    return testsupport::RunProcess({Bash(), "-c", script, "completion", line}).out;
}

class Completion : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Bash().empty())
            GTEST_SKIP() << "no bash on this machine to run the completion";
        fs::create_directories(tmp_.path() / "my-pc" / "drive_c");
        fs::create_directories(tmp_.path() / "my-other");
        std::ofstream(tmp_.path() / "idesetup.exe") << "";
    }
    testsupport::TempFolder tmp_{"completion-test"};
};

TEST_F(Completion, OffersWhatFitsWhereTheCursorIs)
{
    struct Row {
        std::string line, offered;
    };
    const Row rows[] = {
        {"idesetup --ma", "--machine=\n"},
        {"idesetup --dr", "--dry-run\n"},
        {"ideremove --color=n", "never\n"}, // bash's word starts after the '='
        {"idesetup --answers yes,l", "yes,later\n"},
        {"idesetup --answers=no,c", "no,cancel\n"},
        {"idesetup -a 102", "1025\n1026\n1027\n"},
        {"idesetup /D:K64", "K6407\nK6417\n"}, // and after the ':'
        {"idesetup /", "/D:K6407\n/D:K6417\n/D:KQNEO\n"},
        {"ideremove /P", "/PRELOAD\n"},
        {"idesetup /P", "\n"},
        {"idesetup --machine my-", "my-other\nmy-pc\n"},
        {"idesetup --machine=my-p", "my-pc\n"},
        {"run9x ides", "idesetup.exe\n"}, // the executable first
        {"run9x idesetup.exe /D:KQ", "KQNEO\n"},
        {"idepc ", "import\n--help\n--version\n"},
        {"idepc import --dri", "--driver-disk=\n"},
        {"idepc import --version w", "win95\nwin98\n"},
        {"idepc import --inf=my-o", "my-other\n"},
    };
    for (const Row &r : rows) {
        std::string offered = Offered(r.line, tmp_.path());
        // Candidates in the order given; bash sorts them for the screen.
        std::istringstream lines(offered), want(r.offered);
        std::multiset<std::string> got, expected;
        for (std::string l; std::getline(lines, l);)
            got.insert(l);
        for (std::string l; std::getline(want, l);)
            expected.insert(l);
        EXPECT_EQ(got, expected) << r.line;
    }
}

// The completion's lists are the programs' own: an option added to a
// table, or a driver to the variants, shows up here as missing.
TEST_F(Completion, KnowsEveryOptionAndDriverWord)
{
    host::HostOptions o;
    std::string options = Offered("idesetup --", tmp_.path());
    for (const host::Option &option : host::HostOptionTable(o))
        EXPECT_NE(options.find(std::string("--") + option.name), std::string::npos) << option.name;
    std::string idepcHelp = testsupport::RunProcess({testsupport::HostBinary("idepc"), "import", "--help"}).out;
    std::string idepcOptions = Offered("idepc import --", tmp_.path());
    for (size_t at = idepcHelp.find("  --"); at != std::string::npos; at = idepcHelp.find("  --", at + 1)) {
        std::string name = idepcHelp.substr(at + 2, idepcHelp.find_first_of("=[ \n", at + 2) - at - 2);
        EXPECT_NE(idepcOptions.find(name), std::string::npos) << name;
    }
    std::string drivers = Offered("idesetup /", tmp_.path());
    std::string words = host::DriverSwitches(); // "/D:K6407, /D:K6417 or /D:KQNEO"
    for (size_t at = words.find("/D:"); at != std::string::npos; at = words.find("/D:", at + 1))
        EXPECT_NE(drivers.find(words.substr(at, words.find_first_of(", ", at) - at) + "\n"), std::string::npos)
            << words;
}

} // namespace
