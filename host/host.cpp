// host.cpp - the host programs' command line: run a program on a machine
// folder (or a temporary copy of one) and print what happened.
#include "host.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "diff.h"
#include "summary.h"
#include "terminal.h"

namespace fs = std::filesystem;

#ifndef IDE_DEFAULT_MACHINE
#error "IDE_DEFAULT_MACHINE must name the bundled sample PC"
#endif

namespace host {

using namespace sim;

namespace {

// Windows' ERROR_GEN_FAILURE: "A device attached to the system is not
// functioning", what a floppy that can't be read gives.
constexpr DWORD kGeneralFailure = 31;

const char *const kAnswerWords[] = {"yes", "no", "ok", "1025", "1026", "1027", "cancel", "now", "later"};

std::vector<std::string> SplitAnswers(const std::string &list)
{
    std::vector<std::string> out;
    if (list.empty())
        return out;
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        std::string word = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        bool known = false;
        for (const char *w : kAnswerWords)
            known = known || word == w;
        if (!known)
            throw UsageError{"unknown answer \"" + Printable(word) +
                             "\" in --answers (expected yes, no, ok, 1025, 1026, 1027, cancel, now or later)"};
        out.push_back(word);
        if (comma == std::string::npos)
            return out;
        start = comma + 1;
    }
}

// A whole number of at least min, for an option's value.
int Number(const std::string &text, int min, const std::string &what)
{
    size_t used = 0;
    long n = -1;
    try {
        n = std::stol(text, &used, 10);
    } catch (const std::exception &) {
        used = 0;
    }
    if (text.empty() || used != text.size() || n < min || n > 0x7FFFFFFF)
        throw UsageError{what + ": \"" + Printable(text) + "\" is not a number of at least " + std::to_string(min)};
    return int(n);
}

// --fail NAME[:N[:ERROR]]: the Nth call (default the first) of NAME fails
// with the Win32 error ERROR (default 31, a device that does not work).
Failure ParseFailure(const std::string &value)
{
    Failure f;
    size_t colon = value.find(':');
    f.call = value.substr(0, colon);
    if (f.call.empty())
        throw UsageError{"--fail needs a function name, as in --fail CopyFileA:2"};
    f.nth = 1;
    f.error = kGeneralFailure;
    if (colon == std::string::npos)
        return f;
    std::string rest = value.substr(colon + 1);
    size_t second = rest.find(':');
    f.nth = Number(rest.substr(0, second), 1, "--fail " + value);
    if (second != std::string::npos)
        f.error = DWORD(Number(rest.substr(second + 1), 0, "--fail " + value));
    return f;
}

std::string Joined(const std::vector<std::string> &words)
{
    std::string tail;
    for (size_t i = 0; i < words.size(); i++)
        tail += (i ? " " : "") + words[i];
    return tail;
}

// The bundled PC: beside the installed programs (PREFIX/share/idedriver),
// else in the source tree they were built from.
fs::path BundledPc()
{
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path installed = self.parent_path().parent_path() / "share/idedriver/samples/win98-k6417";
        if (fs::is_directory(installed, ec))
            return installed;
    }
    return IDE_DEFAULT_MACHINE;
}

// A new temporary folder holding a copy of the machine folder from.
std::string TemporaryCopy(const std::string &program, const fs::path &from)
{
    if (!fs::is_directory(from))
        throw MachineError{"machine folder not found: " + from.string()};
    std::string pattern = (fs::temp_directory_path() / (program + "-pc-XXXXXX")).string();
    if (!mkdtemp(&pattern[0]))
        throw MachineError{"cannot make a temporary folder in " + fs::temp_directory_path().string()};
    // Permissions come along: a read-only file stays read-only on the PC.
    fs::copy(from, pattern, fs::copy_options::recursive);
    return pattern;
}

// A temporary folder that goes at the end unless it is kept.
struct Temporary {
    std::string dir;
    bool keep = false;
    ~Temporary()
    {
        std::error_code ignored;
        if (!dir.empty() && !keep)
            fs::remove_all(dir, ignored);
    }
};

// The PC of a run whose process ends right after it: left for the
// operating system to take back at once rather than freed a key and a file
// at a time (on a registry of 70,000 keys that would take as long as
// reading it).
Pc *volatile g_leftToTheProcessEnd = nullptr; // volatile: the store must stay, so that the PC is still reachable at the end

void Note(std::ostream &err, const std::string &program, const std::string &text)
{
    err << program << ": " << text << "\n";
}

// The run itself, once the command line is read.
int Run(const HostCommand &command, HostOptions &o, HostConsole &console)
{
    const Program &program = command.program(o.words);
    const std::string name = command.name;
    if (o.keep && o.machine && !o.dryRun)
        throw UsageError{"--keep keeps a temporary PC: give it with --dry-run or without --machine"};
    Temporary temporary; // kept (--keep) only once the run is saved into it and its path printed
    const bool onCopy = o.dryRun || !o.machine;
    if (onCopy)
        temporary.dir = TemporaryCopy(name, o.machine ? fs::path(*o.machine) : BundledPc());
    const std::string dir = onCopy ? temporary.dir : *o.machine;

    auto owned = std::make_unique<Pc>();
    Pc &pc = *owned;
    pc.LoadFolder(dir);
    pc.SetAnswers(o.answers);
    pc.SetInteractive(console.terminal != nullptr);
    if (console.terminal)
        pc.SetTerminal(*console.terminal, console.err);
    pc.KeepChanges(o.diff);
    for (const Failure &f : o.failures)
        pc.Fail(f);
    pc.CutPowerAt(o.powerCut);
    RunResult r = pc.Run(program, Joined(o.words));
    if (SignalGuard::Caught())
        throw Interrupted{};
    pc.SaveFolder(dir); // a dry run's into its copy, which --keep shows
    temporary.keep = o.keep;

    std::ostream &out = console.out;
    for (const Event &e : r.events)
        out << e.line << "\n";
    for (const std::string &c : r.changes)
        out << c << "\n";
    if (o.diff) {
        DiffStyle style;
        style.colour = UseColour(o.color, console.stdoutIsTerminal, console.noColor, console.term);
        style.utf8 = console.utf8;
        WriteDiff(out, r, style);
    }
    // The power-cut line ends what the run printed.
    if (r.powerCut)
        out << r.powerCut->Line() << "\n";
    if (onCopy && o.keep)
        out << dir << "\n";
    out.flush();
    if (!o.quiet) {
        for (const std::string &note : AnswerNotes(r, pc.UnusedAnswers()))
            Note(console.err, name, note);
        std::string summary = RunSummary(program.name, o.words, r);
        if (o.dryRun && o.machine)
            summary += "; a dry run: " + Printable(*o.machine) + " is as it was";
        Note(console.err, name, summary);
    }
    if (console.processEnds)
        g_leftToTheProcessEnd = owned.release();
    return r.exitCode;
}

} // namespace

std::vector<Option> HostOptionTable(HostOptions &o)
{
    return {
        {"machine", 'm', "DIR",
         "run on the PC in the machine folder DIR and write back what the program changed (without it: a "
         "temporary copy of the bundled PC, removed at the end)",
         [&o](const std::string &v) {
             if (v.empty())
                 throw UsageError{"--machine needs a folder"};
             o.machine = v;
         }},
        {"answers", 'a', "LIST", "the answers to the boxes and the dialog, comma separated, used in order (see Answers)",
         [&o](const std::string &v) { o.answers = SplitAnswers(v); }},
        {"diff", 'd', nullptr,
         "after the change lines, show each change: text files as a unified diff, binary files by size and "
         "CRC-32, deleted keys as REGEDIT4 text; then a summary",
         [&o](const std::string &) { o.diff = true; }},
        {"color", 0, "WHEN",
         "colour the diff: auto (the default: when stdout is a terminal, NO_COLOR is empty or unset and TERM is "
         "not dumb), always (--color alone) or never",
         [&o](const std::string &v) { o.color = ParseColorWhen(v); }, true},
        {"dry-run", 'n', nullptr,
         "run on a temporary copy of the machine folder (or of the bundled PC), print all the same and leave "
         "the folder as it was",
         [&o](const std::string &) { o.dryRun = true; }},
        {"keep", 'k', nullptr, "keep the temporary PC of a run on a copy and print its folder last",
         [&o](const std::string &) { o.keep = true; }},
        {"quiet", 'q', nullptr, "no summary line on stderr at the end, nor notes on answers no one gave",
         [&o](const std::string &) { o.quiet = true; }},
        {"fail", 0, "NAME[:N[:ERROR]]",
         "make the Nth call (default the first) of the Win32 function NAME fail with the error ERROR "
         "(default 31, a device that does not work), changing nothing; may be given again",
         [&o](const std::string &v) { o.failures.push_back(ParseFailure(v)); }},
        {"power-cut", 0, "N",
         "cut the power during the program's Nth call to the system (every call through the system "
         "interface counts, from 1): a write has put down half its bytes, a delete, rename or registry "
         "change has not happened, and nothing more runs; the folder keeps what was done",
         [&o](const std::string &v) { o.powerCut = Number(v, 1, "--power-cut"); }},
        {"help", 'h', nullptr, "show this help and exit", [&o](const std::string &) { o.help = true; }},
        {"version", 0, nullptr, "show the version and exit", [&o](const std::string &) { o.version = true; }},
    };
}

int HostMain(const HostCommand &command, const std::vector<std::string> &args, HostConsole &console)
{
    const std::string &name = command.name;
    try {
        HostOptions o;
        o.words = ParseOptions(HostOptionTable(o), args);
        if (o.help) {
            console.out << HostHelp(command);
            return 0;
        }
        if (o.version) {
            console.out << VersionLine(name) << "\n";
            return 0;
        }
        return Run(command, o, console);
    } catch (const UsageError &u) {
        console.err << UsageMessage(name, u.message);
    } catch (const MachineError &e) {
        // The GNU form: "program:FILE:LINE: message" for an error in a file.
        console.err << name << (e.file.empty() ? ": " : ":") << Printable(Located(e)) << "\n";
    } catch (const fs::filesystem_error &e) {
        console.err << name << ": " << Printable(e.what()) << "\n";
    }
    return 2;
}

int HostMain(const HostCommand &command, int argc, char **argv)
{
    SignalGuard signals;
    TerminalInput stdinTerminal;
    HostConsole console{std::cout, std::cerr};
    if (isatty(0))
        console.terminal = &stdinTerminal;
    console.stdoutIsTerminal = isatty(1);
    console.noColor = std::getenv("NO_COLOR");
    console.term = std::getenv("TERM");
    console.utf8 = LocaleIsUtf8();
    console.processEnds = true;
    int status;
    try {
        status = HostMain(command, std::vector<std::string>(argv + 1, argv + argc), console);
    } catch (const Interrupted &) {
        status = 130;
    }
    std::cout.flush();
    if (SignalGuard::Caught())
        signals.RaiseAgain(); // the temporary folder is gone; end as the signal would have
    return status;
}

int HostMain(const Program &program, const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    HostConsole console{out, err};
    return HostMain(HostProgramCommand(program), args, console);
}

int HostMain(const Program &program, int argc, char **argv)
{
    return HostMain(HostProgramCommand(program), argc, argv);
}

} // namespace host
