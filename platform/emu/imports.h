// imports.h - the system functions the runner offers a program: each the
// simulated PC's implementation of that Win32 function behind a stand-in
// address of the exit page (memorymap.h).
//
// Which functions there are, in which DLL, and how many bytes of arguments
// each takes is the table of the Win32 surface (core/win32surface.h); the
// thunks (thunks_*.cpp) hand each the program's arguments. The functions
// Windows 95 exports are bound to the program's imports at load time;
// NTDLL's and SETUPAPI's, which Windows 95/98 lack, are reached only as
// Windows 95-compatible code reaches them: through LoadLibraryA and
// GetProcAddress (the simulated PC decides which Windows has them), which
// hand the program their stand-ins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace emu {

class Call;

// Hands the program's arguments to the simulated PC's function and its
// result back.
using Handler = uint32_t (*)(Call &call);

struct Function {
    std::string dll;   // upper case: "KERNEL32.DLL"
    const char *name;  // "CreateFileA"
    uint32_t argBytes; // what the function pops on return (stdcall); 0 for cdecl
    bool windows95;    // a function Windows 95 exports: a program may import it
    Handler handler;
    const void *simAddress; // the simulated PC's function, as its GetProcAddress hands it out
};

// Every function of the table, in its order: the ith has the stand-in ExitOf(i).
const std::vector<Function> &Functions();
uint32_t ExitOf(size_t index);
// The function whose stand-in is at eip; nullptr for any other address.
const Function *FunctionAt(uint32_t eip);
// A function a program may import, by DLL (any case) and name; nullptr
// when the runner has none.
const Function *ImportNamed(const std::string &dll, const std::string &name);
// Whether the DLL is one every program may import from: a DLL of Windows
// 95's functions.
bool ImportableDll(const std::string &dll);
// The stand-in of what the simulated PC's GetProcAddress handed out; 0
// when the runner has none for it.
uint32_t ExitOfSimAddress(const void *address);

// The thunk of each function, by its name.
struct Thunk {
    const char *name;
    Handler handler;
};

// The thunks of each DLL (thunks_kernel32.cpp, thunks_user32.cpp,
// thunks_advapi32.cpp, thunks_ntdll_setupapi.cpp).
std::vector<Thunk> Kernel32Thunks();
std::vector<Thunk> User32Thunks();
std::vector<Thunk> Advapi32Thunks();
std::vector<Thunk> NtThunks();

} // namespace emu
