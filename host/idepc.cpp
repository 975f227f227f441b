// idepc.cpp - the idepc command line: its one command, import.
#include "idepc.h"

#include <filesystem>
#include <iostream>
#include <optional>

#include "options.h"
#include "pcimport.h"
#include "sim.h"
#include "textout.h"

namespace host {

using namespace sim;

namespace {

// Gathers what the import table's lambdas write. The three required paths stay optional so that
// ParseImport can tell an option that was never given from one that was. help is set by -h or
// --help.
struct ImportCommandLine {
    ImportOptions import;
    std::optional<std::string> registry, inf, driverDisk;
    bool help = false;
};

// An empty value is refused, so "--inf=" or an empty next argument is a usage error. A repeated
// option overwrites the slot, so the last one given wins.
void Set(std::optional<std::string> &slot, const std::string &name, const std::string &value)
{
    if (value.empty())
        throw UsageError{"--" + name + " needs a value"};
    slot = value;
}

// Each row's lambda captures c, or its import member, by reference, so the returned table must not
// be used after c is gone.
std::vector<Option> ImportOptionTable(ImportCommandLine &c)
{
    ImportOptions &o = c.import;
    return {
        {"registry", 0, "PC.REG",
         "the PC's registry export (regedit /e PC.REG on the PC: the whole registry); - reads it from stdin",
         [&c](const std::string &v) { Set(c.registry, "registry", v); }},
        {"inf", 0, "DIR", "the copy of the PC's INF folder (<windows>\\INF), with OTHER",
         [&c](const std::string &v) { Set(c.inf, "inf", v); }},
        {"driver-disk", 0, "DIR|IMG|ISO",
         "the driver disk: a folder or a floppy image (.img), which becomes drive A:, or a CD image (.iso), "
         "which becomes drive D:",
         [&c](const std::string &v) { Set(c.driverDisk, "driver-disk", v); }},
        {"iosubsys", 0, "DIR", "the copy of <system>\\IOSUBSYS (without it, the folder starts empty)",
         [&o](const std::string &v) { Set(o.iosubsys, "iosubsys", v); }},
        {"cabs", 0, "DIR", "the copy of <windows>\\OPTIONS\\CABS, which only ideremove /PRELOAD looks at",
         [&o](const std::string &v) { Set(o.cabs, "cabs", v); }},
        {"windows", 0, "PATH", "the Windows folder, such as C:\\WINDOWS (instead of the export's SystemRoot)",
         [&o](const std::string &v) { Set(o.given.windows, "windows", v); }},
        {"system", 0, "PATH", "the system folder (instead of <windows>\\SYSTEM)",
         [&o](const std::string &v) { Set(o.given.system, "system", v); }},
        {"version", 0, "V", "win95, win98 or nt (instead of the export's VersionNumber)",
         [&o](const std::string &v) { Set(o.given.version, "version", v); }},
        {"help", 'h', nullptr, "show this help and exit", [&c](const std::string &) { c.help = true; }},
    };
}

// import's help; the whole of idepc's adds how to ask for it and the version.
std::string ImportHelp(bool whole)
{
    // Only the table's names and help text are needed here, so the table is built against a
    // throwaway command line whose lambdas are never called.
    ImportCommandLine ignored;
    return "Usage: idepc import [OPTION]... --registry PC.REG --inf DIR --driver-disk DIR|IMG|ISO OUT\n" +
           std::string(whole ? "  or:  idepc --help | --version\n" : "") +
           Wrapped("Make the machine folder OUT (a new or empty folder) for idesetup and ideremove out of "
                   "what was carried off a Windows 95/98 PC: its registry export, copies of its INF and "
                   "IOSUBSYS folders, and the driver disk. The export is read as the host programs read "
                   "registry.reg, and one they would refuse (or one cut short) is refused here. What was "
                   "found and laid out, and a note for each thing taken as Windows would have it, go to "
                   "stderr; stdout has OUT alone.",
                   79, 0) +
           "\n\nOptions:\n" + OptionHelp(ImportOptionTable(ignored)) +
           (whole ? "idepc --help shows this help, idepc --version the version of idepc.\n" : "") +
           "\nExit status:\n"
           "  0      OUT was made\n"
           "  2      a usage error, or an export or copy that can't make a PC; OUT was not\n"
           "         made\n"
           "\nExamples:\n"
           "  idepc import --registry PC.REG --inf INF --iosubsys IOSUBSYS --driver-disk DISK my-pc\n"
           "      the PC's folder my-pc, for idesetup --machine my-pc\n"
           "  unzip -p carried.zip PC.REG | idepc import --registry - --inf INF --driver-disk DISK my-pc\n"
           "      the export read from stdin\n";
}

// args[0] is the command word "import" and is skipped. Help returns before the required options
// are checked, so "idepc import --help" works on its own.
ImportOptions ParseImport(const std::vector<std::string> &args, bool &help)
{
    ImportCommandLine c;
    std::vector<std::string> words =
        ParseOptions(ImportOptionTable(c), std::vector<std::string>(args.begin() + 1, args.end()));
    help = c.help;
    if (help)
        return c.import;
    // The slots are checked in this order, so when several are absent only --registry's absence is
    // reported.
    for (auto [slot, name] : {std::pair{&c.registry, "--registry"}, {&c.inf, "--inf"}, {&c.driverDisk, "--driver-disk"}})
        if (!*slot)
            throw UsageError{std::string(name) + " is missing"};
    // OUT must be the only word. With two or more words, the message quotes the second one,
    // words[1].
    if (words.size() != 1)
        throw UsageError{words.empty() ? "the machine folder to make (OUT) is missing"
                                       : "one machine folder only, not also \"" + Printable(words[1]) + "\""};
    // The paths are copied into the options only after every check has passed.
    c.import.registry = *c.registry;
    c.import.inf = *c.inf;
    c.import.driverDisk = *c.driverDisk;
    c.import.out = words[0];
    return c.import;
}

// idepc [--help | --version] or idepc COMMAND ...
int Dispatch(const std::vector<std::string> &args, std::istream &in, std::ostream &out, std::ostream &err)
{
    if (args.empty())
        throw UsageError{"a command is missing (import)"};
    const std::string &first = args[0];
    // The help forms are recognised only as the first argument. Here they print the whole help,
    // with the --help and --version lines.
    if (first == "--help" || first == "-h" || first == "help") {
        out << ImportHelp(true);
        return 0;
    }
    if (first == "--version") {
        out << VersionLine("idepc") << "\n";
        return 0;
    }
    // A lone "-" is not caught here; it falls through to the unknown-command error below.
    if (first.size() > 1 && first[0] == '-')
        throw UsageError{"unknown option " + Printable(first) + " (the command comes first: idepc import ...)"};
    if (first != "import")
        throw UsageError{"unknown command \"" + Printable(first) + "\" (the one command is import)"};
    bool help = false;
    ImportOptions o = ParseImport(args, help);
    if (help) {
        out << ImportHelp(false);
        return 0;
    }
    // The lines that ImportPc returns go to err one per line, and out gets only the folder. A
    // script can therefore capture stdout as the path of the folder it made.
    for (const std::string &line : ImportPc(o, &in))
        err << Printable(line) << "\n";
    out << o.out << "\n";
    return 0;
}

} // namespace

// Each caught error is printed on err and turns into exit status 2. Any other exception leaves the
// function uncaught.
int IdePcMain(const std::vector<std::string> &args, std::istream &in, std::ostream &out, std::ostream &err)
{
    try {
        return Dispatch(args, in, out, err);
    } catch (const UsageError &u) {
        err << UsageMessage("idepc", u.message);
    } catch (const ImportError &e) {
        // Printable is applied to every message, so text taken from the export or the command line
        // is passed through it before it reaches the terminal.
        err << "idepc: " << Printable(e.message) << "\n";
    } catch (const MachineError &e) {
        // The GNU form: "idepc:PC.REG:LINE: message" for a line of the export.
        err << "idepc" << (e.file.empty() ? ": " : ":") << Printable(Located(e)) << "\n";
    } catch (const std::filesystem::filesystem_error &e) {
        err << "idepc: " << Printable(e.what()) << "\n";
    }
    // This line is reached only after one of the handlers above has printed its message.
    return 2;
}

// The same as the overload above, but "--registry -" reads from std::cin.
int IdePcMain(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    return IdePcMain(args, std::cin, out, err);
}

} // namespace host
