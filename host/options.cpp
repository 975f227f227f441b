// options.cpp - the option table's parser and its --help listing.
#include "options.h"

#ifndef IDE_PACKAGE
#error "IDE_PACKAGE and IDE_VERSION must name the project and its version"
#endif

namespace host {

namespace {

// Names must match exactly, case included, and the first matching row wins.
const Option *ByName(const std::vector<Option> &table, const std::string &name)
{
    for (const Option &o : table)
        if (name == o.name)
            return &o;
    return nullptr;
}

// Rows whose letter is 0 are skipped, so a row without a short form can never be picked by a
// letter.
const Option *ByLetter(const std::vector<Option> &table, char letter)
{
    for (const Option &o : table)
        if (o.letter && o.letter == letter)
            return &o;
    return nullptr;
}

// "--name", "--name=VALUE"; next is the index of the argument after it,
// moved on when the value is the next argument.
void TakeLong(const std::vector<Option> &table, const std::vector<std::string> &args, size_t &next)
{
    // args[next - 1] is the argument being read, which starts with "--". For "--inf=DIR", eq is 5
    // and name is substr(2, 3), which is "inf".
    const std::string &arg = args[next - 1];
    size_t eq = arg.find('=');
    std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const Option *o = ByName(table, name);
    if (!o)
        throw UsageError{"unknown option --" + name};
    if (!o->value) {
        if (eq != std::string::npos)
            throw UsageError{"--" + name + " takes no value"};
        o->take("");
        return;
    }
    if (eq != std::string::npos) {
        o->take(arg.substr(eq + 1));
    } else if (o->optionalValue) {
        o->take("");
    } else {
        // The next argument is taken as the value even if it starts with '-'. next is then moved
        // past it so that ParseOptions does not read it again.
        if (next >= args.size())
            throw UsageError{"--" + name + " needs a value (" + o->value + ")"};
        o->take(args[next++]);
    }
}

// "-x", "-xVALUE", "-x VALUE", "-nq".
void TakeShort(const std::vector<Option> &table, const std::vector<std::string> &args, size_t &next)
{
    const std::string &arg = args[next - 1];
    // Flags in a bundle are taken one after another, so "-nq" takes n, then q. The first letter
    // that needs a value takes the rest of the argument ("-mDIR") or the next argument, and that
    // ends the bundle.
    for (size_t i = 1; i < arg.size(); i++) {
        const Option *o = ByLetter(table, arg[i]);
        if (!o)
            throw UsageError{"unknown option -" + std::string(1, arg[i])};
        // A short option whose value is optional never gets one; it is called with "".
        if (!o->value || o->optionalValue) {
            o->take("");
            continue;
        }
        if (i + 1 < arg.size()) {
            o->take(arg.substr(i + 1));
        } else {
            if (next >= args.size())
                throw UsageError{"-" + std::string(1, arg[i]) + " needs a value (" + o->value + ")"};
            o->take(args[next++]);
        }
        return;
    }
}

// "  -m, --machine=DIR" or "      --diff".
std::string Names(const Option &o)
{
    // A row without a letter is padded with six blanks, the width of "  -m, ", so the long names
    // line up.
    std::string s = o.letter ? std::string("  -") + o.letter + ", " : std::string(6, ' ');
    s += std::string("--") + o.name;
    if (o.value)
        s += o.optionalValue ? std::string("[=") + o.value + "]" : std::string("=") + o.value;
    return s;
}

} // namespace

std::vector<std::string> ParseOptions(const std::vector<Option> &table, const std::vector<std::string> &args)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < args.size()) {
        const std::string &arg = args[i++];
        if (arg == "--") {
            // Everything after "--" becomes a word, even arguments that start with '-'.
            words.insert(words.end(), args.begin() + long(i), args.end());
            break;
        }
        // Words may stand anywhere among the options and keep their order.
        if (arg.size() < 2 || arg[0] != '-')
            words.push_back(arg); // "-" alone is a word too
        else if (arg[1] == '-')
            TakeLong(table, args, i);
        else
            TakeShort(table, args, i);
    }
    return words;
}

// Wrapping is greedy: words are split at each blank or "\n", and runs of blanks give empty words,
// which are skipped. A word wider than the line is kept whole on a line of its own. The caller is
// taken to be at column indent already when the first line starts.
std::string Wrapped(const std::string &text, size_t width, size_t indent)
{
    std::string out;
    size_t column = indent;
    bool lineEmpty = true;
    auto newLine = [&] {
        out += "\n" + std::string(indent, ' ');
        column = indent;
        lineEmpty = true;
    };
    size_t start = 0;
    for (;;) {
        size_t end = text.find_first_of(" \n", start);
        std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!word.empty()) {
            // For example, with width 79 and column 75, the word "disk" needs 75 + 1 + 4 = 80
            // columns, so a new line starts first.
            if (!lineEmpty && column + 1 + word.size() > width)
                newLine();
            if (!lineEmpty) {
                out += ' ';
                ++column;
            }
            out += word;
            column += word.size();
            lineEmpty = false;
        }
        if (end == std::string::npos)
            return out;
        // A "\n" always starts a new line, so "\n\n" leaves a line that holds only the indent.
        if (text[end] == '\n')
            newLine();
        start = end + 1;
    }
}

std::string OptionHelp(const std::vector<Option> &table)
{
    // The names need two blanks before column 24 to share a line with the help text. "
    // --driver-disk=DIR|IMG|ISO" is 31 characters, so its text starts on the next line at column
    // 24.
    const size_t column = 24; // where the help text starts
    std::string out;
    for (const Option &o : table) {
        std::string names = Names(o);
        if (names.size() + 2 <= column)
            out += names + std::string(column - names.size(), ' ');
        else
            out += names + "\n" + std::string(column, ' ');
        out += Wrapped(o.help, 79, column) + "\n";
    }
    return out;
}

std::string VersionLine(const std::string &program)
{
    // IDE_PACKAGE and IDE_VERSION are joined as string literals when the program is compiled, so
    // both must be defined as quoted strings.
    return program + " (" IDE_PACKAGE ") " IDE_VERSION;
}

std::string UsageMessage(const std::string &program, const std::string &problem)
{
    // For example, UsageMessage("idepc", "--inf is missing") gives "idepc: --inf is missing" and
    // then the line pointing to idepc --help.
    return program + ": " + problem + "\nTry '" + program + " --help' for more information.\n";
}

} // namespace host
