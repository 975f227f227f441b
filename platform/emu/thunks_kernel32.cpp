// kernel32.cpp - the KERNEL32 functions a program may import, each the
// simulated PC's own with the program's arguments.
#include <cstring>
#include <stdexcept>
#include <string>

#include "call.h"
#include "imports.h"
#include "process.h"

namespace emu {

namespace {

constexpr uint32_t kOverlappedSize = 20;           // OVERLAPPED of a 32-bit program
constexpr uint32_t kSecurityAttributesSize = 12;   // SECURITY_ATTRIBUTES of a 32-bit program

uint32_t Bool(BOOL b) { return uint32_t(b); }

// GetProcAddress hands out a stand-in of the runner for the function the
// simulated PC found.
uint32_t ProcAddress(Call &c)
{
    LPCSTR name = c.TextOrNumber(1);
    FARPROC f = GetProcAddress(c.Module(0), name);
    if (!f)
        return 0;
    uint32_t exit = ExitOfSimAddress(reinterpret_cast<const void *>(f));
    if (!exit)
        throw std::logic_error("the simulated PC's GetProcAddress handed out a function the runner "
                               "can't call: " + (c.Arg(1) < 0x10000 ? "#" + std::to_string(c.Arg(1)) : std::string(name)));
    return exit;
}

uint32_t CommandLine(Call &c)
{
    GetCommandLineA(); // counted as the program's call
    return c.process.commandLine();
}

// lstrcpyA and lstrcatA write where the program said and return that place.
uint32_t CopyString(Call &c)
{
    const char *from = c.Text(1);
    char *to = c.Buffer(0, from ? uint32_t(std::strlen(from)) + 1 : 1);
    return lstrcpyA(to, from) ? c.Arg(0) : 0;
}

uint32_t AppendString(Call &c)
{
    const char *from = c.Text(1);
    const char *start = c.Text(0);
    size_t size = (start ? std::strlen(start) : 0) + (from ? std::strlen(from) : 0) + 1;
    char *to = c.Buffer(0, uint32_t(size));
    return lstrcatA(to, from) ? c.Arg(0) : 0;
}

uint32_t ReadFromFile(Call &c)
{
    InOut<DWORD> read(c, 3);
    return Bool(ReadFile(c.Handle(0), c.Buffer(1, c.Arg(2)), c.Arg(2), read.get(),
                         const_cast<char *>(c.Input(4, kOverlappedSize))));
}

uint32_t WriteToFile(Call &c)
{
    InOut<DWORD> written(c, 3);
    return Bool(WriteFile(c.Handle(0), c.Input(1, c.Arg(2)), c.Arg(2), written.get(),
                          const_cast<char *>(c.Input(4, kOverlappedSize))));
}

} // namespace

std::vector<Thunk> Kernel32Thunks()
{
    return {
        {"CloseHandle", [](Call &c) { return Bool(CloseHandle(c.Handle(0))); }},
        {"CopyFileA", [](Call &c) { return Bool(CopyFileA(c.Text(0), c.Text(1), c.Int(2))); }},
        {"CreateFileA",
         [](Call &c) {
             return ToProgram(CreateFileA(c.Text(0), c.Arg(1), c.Arg(2),
                                          const_cast<char *>(c.Input(3, kSecurityAttributesSize)), c.Arg(4),
                                          c.Arg(5), c.Handle(6)));
         }},
        {"DeleteFileA", [](Call &c) { return Bool(DeleteFileA(c.Text(0))); }},
        {"ExitProcess", [](Call &c) -> uint32_t { ExitProcess(c.Arg(0)); }},
        {"FreeLibrary", [](Call &c) { return Bool(FreeLibrary(c.Module(0))); }},
        {"GetCommandLineA", CommandLine},
        {"GetCurrentDirectoryA",
         [](Call &c) { return uint32_t(GetCurrentDirectoryA(c.Arg(0), c.Buffer(1, c.Arg(0)))); }},
        {"GetCurrentProcess", [](Call &) { return ToProgram(GetCurrentProcess()); }},
        {"GetFileAttributesA", [](Call &c) { return uint32_t(GetFileAttributesA(c.Text(0))); }},
        {"GetLastError", [](Call &) { return uint32_t(GetLastError()); }},
        {"GetModuleHandleA", [](Call &c) { return ToProgram(GetModuleHandleA(c.Text(0))); }},
        {"GetProcAddress", ProcAddress},
        {"GetSystemDirectoryA",
         [](Call &c) { return uint32_t(GetSystemDirectoryA(c.Buffer(0, c.Arg(1)), c.Arg(1))); }},
        {"GetVersion", [](Call &) { return uint32_t(GetVersion()); }},
        {"GetWindowsDirectoryA",
         [](Call &c) { return uint32_t(GetWindowsDirectoryA(c.Buffer(0, c.Arg(1)), c.Arg(1))); }},
        {"LoadLibraryA", [](Call &c) { return ToProgram(LoadLibraryA(c.Text(0))); }},
        {"MoveFileA", [](Call &c) { return Bool(MoveFileA(c.Text(0), c.Text(1))); }},
        {"OpenFile",
         [](Call &c) {
             InOut<OFSTRUCT> reopen(c, 1);
             return uint32_t(OpenFile(c.Text(0), reopen.get(), c.Arg(2)));
         }},
        {"OutputDebugStringA", [](Call &c) { return OutputDebugStringA(c.Text(0)), 0u; }},
        {"ReadFile", ReadFromFile},
        {"SetFileAttributesA", [](Call &c) { return Bool(SetFileAttributesA(c.Text(0), c.Arg(1))); }},
        {"Sleep", [](Call &c) { return Sleep(c.Arg(0)), 0u; }},
        {"WriteFile", WriteToFile},
        {"_lclose", [](Call &c) { return uint32_t(_lclose(c.Int(0))); }},
        {"lstrcatA", AppendString},
        {"lstrcmpA", [](Call &c) { return uint32_t(lstrcmpA(c.Text(0), c.Text(1))); }},
        {"lstrcmpiA", [](Call &c) { return uint32_t(lstrcmpiA(c.Text(0), c.Text(1))); }},
        {"lstrcpyA", CopyString},
        {"lstrlenA", [](Call &c) { return uint32_t(lstrlenA(c.Text(0))); }},
    };
}

} // namespace emu
