// hosthelp.cpp - what --help says for idesetup, ideremove and run9x: the
// parts they share (options, answers, the machine folder, exit statuses)
// and each program's own (what it is, its command-line words, examples).
#include "host.h"

#include "variant.h"

namespace host {

using namespace sim;

namespace {

// The words listed here must stay in step with kAnswerWords in host.cpp, which SplitAnswers checks
// --answers against.
const char kAnswers[] =
    "Answers:\n"
    "  yes, no, ok           a message box's button\n"
    "  now                   the completion dialog: restart now (1025, then 1027)\n"
    "  later                 the completion dialog: restart in 30 seconds\n"
    "                        (1026, then 1027)\n"
    "  cancel                the completion dialog: Escape, Alt+F4 or the close box\n"
    "  1025, 1026, 1027      a click on that control of the completion dialog\n"
    "When the answers run out and stdin is a terminal, the box or the dialog is\n"
    "drawn on stderr and you answer: Enter takes the choice in capitals, the end\n"
    "of the input (Ctrl-D) the safe one (No, cancel). Otherwise a box takes its\n"
    "first button and the dialog its default button (1027), and stderr says so.\n";

const char kMachineFolder[] =
    "Machine folder:\n"
    "  machine.ini           the Windows version and folders, the PCI devices\n"
    "  registry.reg          the registry, as REGEDIT4 text\n"
    "  drive_c/, drive_a/    the drives' files; drive A: is the driver disk\n"
    "Without --machine, a copy of the bundled Windows 98 PC with the K6417 and an\n"
    "earlier driver. README.md (share/doc/idedriver/ where the programs are\n"
    "installed) tells the whole of it.\n";

// HostMain itself returns 2 for a usage, machine or filesystem error and 130 for Interrupted.
// Statuses 0, 3 and 4 are the run's exitCode, passed through by Run.
const char kExitStatus[] =
    "Exit status:\n"
    "  0      the program ran and ended (its own exit code, which is 0)\n"
    "  2      a usage error, or an error in the machine folder or the answers;\n"
    "         nothing was changed\n"
    "  3      the program crashed; the folder keeps what it changed before\n"
    "  4      the power was cut (--power-cut); the folder keeps what the program\n"
    "         changed before\n"
    "  130    interrupted (Ctrl-C); nothing was changed\n";

} // namespace

std::string DriverSwitches()
{
    // The loop bound below is tied to these three entries. Adding a variant here also means
    // changing the count.
    const DriverVariant variants[] = {K6407, K6417, KQNEO};
    std::string words;
    // The separator is chosen by index: none before the first entry, " or " before the last, and
    // ", " otherwise. Three entries give "/D:a, /D:b or /D:c".
    for (size_t i = 0; i < 3; i++)
        words += std::string(i == 0 ? "" : i == 2 ? " or " : ", ") + "/D:" + VariantRowOf(variants[i])->Name;
    return words;
}

std::string HostHelp(const HostCommand &c)
{
    // HostOptionTable needs a HostOptions to bind its setters to. Only the table's help text is
    // used here, so no setter runs and the object is discarded.
    HostOptions ignored;
    // The sections come in this order: usage, about, words, options, answers, machine folder, exit
    // status, then the command's examples. Each shared block ends with '\n', and an extra "\n"
    // between blocks gives a blank line.
    return "Usage: " + c.name + " " + c.synopsis + "\n" + c.about + "\n" + c.words + "\nOptions:\n" +
           OptionHelp(HostOptionTable(ignored)) + "\n" + kAnswers + "\n" + kMachineFolder + "\n" + kExitStatus +
           "\nExamples:\n" + c.examples;
}

HostCommand HostProgramCommand(const Program &program)
{
    HostCommand c;
    c.name = program.name;
    c.synopsis = "[OPTION]... [--] WORD...";
    // Only the exact name "idesetup" gets the installer's texts; any other program gets the
    // remover's, including /PRELOAD.
    const bool setup = c.name == "idesetup";
    const std::string exe = c.name + ".exe";
    c.about = Wrapped("Run the driver disk's " + std::string(setup ? "installer" : "remover") + ", " + exe +
                          ", on a simulated Windows 95/98 PC and print what it showed and did: on stdout "
                          "one line per message box, dialog, restart and exit, then one line per file "
                          "and registry key it changed; on stderr one line that sums it up.",
                      79, 0) +
              "\n";
    // Both variants list the same driver switches. Only the remover adds /PRELOAD, for a preloaded
    // Windows' files in OPTIONS\CABS.
    c.words = "Words:\n" +
              std::string(setup ? "  " + DriverSwitches() + "\n      the controller whose driver to install\n"
                                : "  " + DriverSwitches() + "\n      the controller whose driver to remove\n"
                                  "  /PRELOAD\n"
                                  "      also the driver's files of a preloaded Windows in OPTIONS\\CABS\n") +
              "Joined by blanks, the WORDs are the program's command line. A WORD that begins\n"
              "with '-' goes after '--'.\n";
    c.examples = setup ? "  idesetup --dry-run --diff /D:K6417\n"
                         "      what the installer would do to the bundled PC, file by file\n"
                         "  idesetup --machine my-pc --answers yes,later /D:K6417\n"
                         "      install on the PC in the folder my-pc, restarting after 30 seconds\n"
                       : "  ideremove --dry-run /D:K6417\n"
                         "      what the remover would do to the bundled PC, asking at a terminal\n"
                         "  ideremove --machine my-pc --answers yes,now /D:K6417 /PRELOAD\n"
                         "      remove the driver and its preloaded files from the PC in my-pc\n";
    // The lambda captures program by reference, so the Program must outlive this HostCommand. It
    // ignores and leaves the words unchanged, so all of them become the program's command line.
    c.program = [&program](std::vector<std::string> &) -> const Program & { return program; };
    return c;
}

} // namespace host
