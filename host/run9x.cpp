// run9x.cpp - a real Win32 executable on a simulated PC:
//   run9x [OPTION]... EXE [--] [WORD]...
// The options (before or after the executable), the transcript, the
// machine folder and the exit status are those of the host programs
// (host.h); the program that runs is the executable's own machine code, on
// the i386 emulator (platform/emu).
#include <filesystem>
#include <memory>
#include <string>

#include "emu.h"
#include "host.h"

namespace fs = std::filesystem;

namespace {

// The executable the first word names, loaded; what it is when it is not one.
std::unique_ptr<emu::Executable> LoadFirstWord(std::vector<std::string> &words)
{
    if (words.empty())
        throw host::UsageError{"the executable to run (EXE) is missing"};
    const std::string path = words.front();
    words.erase(words.begin());
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status))
        throw sim::MachineError{path + ": no such file"};
    if (fs::is_directory(status))
        throw sim::MachineError{path + ": a folder, not an executable"};
    try {
        return emu::Executable::Load(path);
    } catch (const emu::LoadError &e) {
        throw sim::MachineError{e.message};
    }
}

host::HostCommand Run9x(std::unique_ptr<emu::Executable> &exe)
{
    host::HostCommand c;
    c.name = "run9x";
    c.synopsis = "[OPTION]... EXE [--] [WORD]...";
    c.about = host::Wrapped("Run a Windows 95/98 executable (the win32 build's idesetup.exe or ideremove.exe) "
                           "on a simulated Windows 95/98 PC, its own machine code on an i386 emulator, and "
                           "print what it showed and did, as idesetup and ideremove print it.",
                           79, 0) +
              "\n";
    c.words = "Words:\n"
              "  " + host::DriverSwitches() + "\n"
              "      the controller whose driver to install or remove\n"
              "  /PRELOAD\n"
              "      (ideremove.exe) also the driver's files of a preloaded Windows\n"
              "EXE is the executable (a PE file for i386). Joined by blanks, the WORDs are its\n"
              "command line after its path on the driver disk. A WORD that begins with '-'\n"
              "goes after '--'. An EXE that can't be loaded (not an i386 executable, an\n"
              "import the simulated PC does not have) is exit status 2.\n";
    c.examples = "  run9x build/win32/bin/idesetup.exe --answers yes,later /D:K6417\n"
                 "      the shipped installer on a copy of the bundled PC\n"
                 "  run9x --dry-run --machine my-pc build/win32/bin/ideremove.exe /D:K6417\n"
                 "      what the shipped remover would do to the PC in my-pc\n";
    c.program = [&exe](std::vector<std::string> &words) -> const sim::Program & {
        exe = LoadFirstWord(words);
        return exe->Program();
    };
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    std::unique_ptr<emu::Executable> exe; // lives as long as the run
    return host::HostMain(Run9x(exe), argc, argv);
}
