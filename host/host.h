// host.h - the host programs' command line: a program run on a machine
// folder, what the user would have seen printed, the folder updated.
//
//   PROGRAM [OPTION]... [--] [WORD]...
//
// stdout has the run's event lines, then its change lines (and with
// --diff the diff); everything else for the person goes to stderr: the
// prompts, notes on answers no one gave, one summary line, errors.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "options.h"
#include "sim.h"
#include "textout.h"

namespace host {

// The command line of a run, parsed.
struct HostOptions {
    std::optional<std::string> machine; // --machine DIR
    std::vector<std::string> answers;   // --answers LIST
    bool diff = false;                  // --diff
    ColorWhen color = ColorWhen::Auto;  // --color[=WHEN]
    bool dryRun = false;                // --dry-run
    bool keep = false;                  // --keep
    bool quiet = false;                 // --quiet
    std::vector<sim::Failure> failures;      // --fail NAME[:N[:ERROR]], each
    int powerCut = 0;                   // --power-cut N
    bool help = false, version = false;
    std::vector<std::string> words;     // the arguments that are not options
};

// The options of a run, as a table writing into o; --help lists them.
std::vector<Option> HostOptionTable(HostOptions &o);

// What a host command runs and what its --help says of it.
struct HostCommand {
    std::string name;     // idesetup, ideremove, run9x
    std::string synopsis; // after "Usage: NAME "
    std::string about;    // what it does, a paragraph or two
    std::string words;    // what its WORDs are
    std::string examples; // two or so, each with a line that says what it does
    // The program to run: the host programs' own, or (run9x) the
    // executable that the first WORD names, taken out of the words.
    // Throws UsageError, MachineError.
    std::function<const sim::Program &(std::vector<std::string> &words)> program;
};

// The command of a host program (idesetup, ideremove).
HostCommand HostProgramCommand(const sim::Program &program);

// The whole --help text of a command.
std::string HostHelp(const HostCommand &command);

// "/D:K6407, /D:K6417 or /D:KQNEO": the drivers' command-line words, from
// the driver variants' table.
std::string DriverSwitches();

// Where a run meets the person.
struct HostConsole {
    std::ostream &out;                   // the transcript
    std::ostream &err;                   // everything else
    std::istream *terminal = nullptr;    // the person's answers (stdin at a terminal), or none
    bool stdoutIsTerminal = false;       // for --color=auto
    const char *noColor = nullptr;       // NO_COLOR, TERM (nullptr when unset)
    const char *term = nullptr;
    bool utf8 = false;                   // the locale's character set is UTF-8
    bool processEnds = false;            // the process ends after the run
};

// Run a command's command line (the arguments after the program's name);
// returns the exit status.
int HostMain(const HostCommand &command, const std::vector<std::string> &args, HostConsole &console);
// The same for this process: stdin, stdout and stderr, the environment,
// the signals.
int HostMain(const HostCommand &command, int argc, char **argv);

// A host program with the given streams: never interactive, no colour.
int HostMain(const sim::Program &program, const std::vector<std::string> &args, std::ostream &out,
             std::ostream &err);
int HostMain(const sim::Program &program, int argc, char **argv);

} // namespace host
