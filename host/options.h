// options.h - a command line's options as a table, one row each: the
// names, the value it takes and what it means. The parser reads them as
// GNU programs do (--name, --name=VALUE, --name VALUE, -x, -xVALUE, -x
// VALUE, flags bundled as -nq); every other argument is a word, wherever
// it stands, and "--" ends the options. --help lists the same rows, so an
// option added to a table is parsed and documented in one place.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

// A command line that can't be run: the message names the problem.
struct UsageError {
    std::string message;
};

struct Option {
    const char *name;  // "machine", written --machine
    char letter;       // 'm' for -m; 0 for none
    const char *value; // "DIR" for an option that takes a value; nullptr for a flag
    const char *help;  // what it does, one sentence or a few
    // Called with the value ("" for a flag) each time the option is given.
    std::function<void(const std::string &value)> take;
    // The value may be left out (--color or --color=WHEN); it can then only
    // be given after '=', and take("") is called without it.
    bool optionalValue = false;
};

// The arguments that are not options, in their order; throws UsageError
// for an unknown option, a missing value or a value given to a flag.
std::vector<std::string> ParseOptions(const std::vector<Option> &table, const std::vector<std::string> &args);

// The table as --help lists it: "  -m, --machine=DIR  what it does",
// wrapped to 79 columns.
std::string OptionHelp(const std::vector<Option> &table);

// text wrapped to lines of at most width columns, each line after the
// first indented by indent blanks; "\n" in text starts a new line.
std::string Wrapped(const std::string &text, size_t width, size_t indent);

// "idesetup (idedriver) 1.0.0": the program and the project's version.
std::string VersionLine(const std::string &program);

// What a usage error prints on stderr: the problem, then where to look.
std::string UsageMessage(const std::string &program, const std::string &problem);

} // namespace host
