// idepc.cpp - the idepc command line: its one command, import.
#include "idepc.h"

#include <filesystem>
#include <map>
#include <ostream>

#include "pcimport.h"

namespace sim {

namespace {

const char kUsage[] =
    "usage: idepc import --registry PC.REG --inf DIR --driver-disk DIR|IMG|ISO [--iosubsys DIR] [--cabs DIR]\n"
    "                    [--windows PATH] [--system PATH] [--version win95|win98|nt] OUT";

struct Usage {
    std::string message;
};

// The options that take a value, and where each goes.
std::optional<std::string> *Slot(ImportOptions &o, const std::string &name,
                                 std::map<std::string, std::optional<std::string>> &required)
{
    if (name == "--iosubsys")
        return &o.iosubsys;
    if (name == "--cabs")
        return &o.cabs;
    if (name == "--windows")
        return &o.given.windows;
    if (name == "--system")
        return &o.given.system;
    if (name == "--version")
        return &o.given.version;
    auto it = required.find(name);
    return it == required.end() ? nullptr : &it->second;
}

ImportOptions ParseImport(const std::vector<std::string> &args)
{
    ImportOptions o;
    std::map<std::string, std::optional<std::string>> required{
        {"--registry", std::nullopt}, {"--inf", std::nullopt}, {"--driver-disk", std::nullopt}};
    std::vector<std::string> words;
    for (size_t i = 1; i < args.size(); i++) {
        const std::string &a = args[i];
        if (a.size() < 2 || a.compare(0, 2, "--") != 0) {
            words.push_back(a);
            continue;
        }
        size_t eq = a.find('=');
        std::string name = a.substr(0, eq);
        std::optional<std::string> *slot = Slot(o, name, required);
        if (!slot)
            throw Usage{"unknown option " + name};
        if (eq != std::string::npos) {
            *slot = a.substr(eq + 1);
        } else {
            if (i + 1 >= args.size())
                throw Usage{name + " needs a value"};
            *slot = args[++i];
        }
        if ((*slot)->empty())
            throw Usage{name + " needs a value"};
    }
    for (const auto &r : required)
        if (!r.second)
            throw Usage{r.first + " is missing"};
    if (words.size() != 1)
        throw Usage{words.empty() ? "the machine folder to make (OUT) is missing"
                                  : "one machine folder only, not also \"" + words[1] + "\""};
    o.registry = *required["--registry"];
    o.inf = *required["--inf"];
    o.driverDisk = *required["--driver-disk"];
    o.out = words[0];
    return o;
}

} // namespace

int IdePcMain(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    try {
        if (!args.empty() && (args[0] == "--help" || args[0] == "help")) {
            out << kUsage << "\n";
            return 0;
        }
        if (args.empty() || args[0] != "import")
            throw Usage{args.empty() ? "a command is missing" : "unknown command \"" + args[0] + "\""};
        ImportOptions o = ParseImport(args);
        for (const std::string &line : ImportPc(o))
            out << line << "\n";
        out << o.out << "\n";
        return 0;
    } catch (const Usage &u) {
        err << "idepc: " << u.message << "\n" << kUsage << "\n";
    } catch (const ImportError &e) {
        err << "idepc: " << e.message << "\n";
    } catch (const std::filesystem::filesystem_error &e) {
        err << "idepc: " << e.what() << "\n";
    }
    return 2;
}

} // namespace sim
