// win32_kernel32.cpp - the calls of KERNEL32 that are not about files or
// modules: folders, the version, the command line, the last error, waiting,
// the process, the debugger output and the string functions.
#include "pcimpl.h"

#include <cstring>

using namespace sim;

namespace {

// Copy a folder by the Win32 rule: when the buffer is too small, return the
// size needed with the NUL and write nothing; else the length without it.
DWORD GiveFolder(const std::string &folder, LPSTR buffer, DWORD size)
{
    if (folder.size() + 1 > size || !buffer)
        return DWORD(folder.size() + 1);
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return DWORD(folder.size());
}

} // namespace

UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize)
{
    Pc::Impl &pc = CurrentPc();
    if (pc.run.Enter("GetWindowsDirectoryA", false))
        return 0;
    return GiveFolder(pc.machine.windowsFolder, lpBuffer, uSize);
}

UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize)
{
    Pc::Impl &pc = CurrentPc();
    if (pc.run.Enter("GetSystemDirectoryA", false))
        return 0;
    return GiveFolder(pc.machine.SystemFolder(), lpBuffer, uSize);
}

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer)
{
    Pc::Impl &pc = CurrentPc();
    if (pc.run.Enter("GetCurrentDirectoryA", false))
        return 0;
    return GiveFolder(pc.machine.currentFolder, lpBuffer, nBufferLength);
}

// GetVersion as each system answers it: Windows 95 4.0 build 950 and
// Windows 98 4.10 with bit 31 set, the NT family as Windows XP, 5.1 build
// 2600. A compatibility mode makes an NT kernel report a 9x version here.
DWORD WINAPI GetVersion(void)
{
    Pc::Impl &pc = CurrentPc();
    pc.run.Enter("GetVersion", false);
    switch (pc.machine.compat.value_or(pc.machine.version)) {
    case Version::Win95: return 0xC3B60004u;
    case Version::Win98: return 0xC0000A04u;
    case Version::NT: return 0x0A280105u;
    }
    return 0;
}

LPSTR WINAPI GetCommandLineA(void)
{
    Pc::Impl &pc = CurrentPc();
    pc.run.Enter("GetCommandLineA", false);
    return pc.run.commandLine.data();
}

DWORD WINAPI GetLastError(void)
{
    Pc::Impl &pc = CurrentPc();
    pc.run.Enter("GetLastError", false);
    return pc.run.lastError;
}

void WINAPI Sleep(DWORD dwMilliseconds)
{
    Pc::Impl &pc = CurrentPc();
    pc.run.Enter("Sleep", false);
    pc.run.simulatedMs += dwMilliseconds; // simulated time: nobody waits
    pc.run.Record("sleep", "sleep ms=" + std::to_string(dwMilliseconds));
}

HANDLE WINAPI GetCurrentProcess(void)
{
    CurrentPc().run.Enter("GetCurrentProcess", false);
    return reinterpret_cast<HANDLE>(kProcessPseudoHandle);
}

void WINAPI OutputDebugStringA(LPCSTR lpOutputString)
{
    Pc::Impl &pc = CurrentPc();
    pc.run.Enter("OutputDebugStringA", false);
    pc.run.Record("debug-output", "debug-output text=" + Quote(lpOutputString));
}

void WINAPI ExitProcess(UINT uExitCode)
{
    CurrentPc().run.Enter("ExitProcess", false);
    throw ExitProcessSignal{uExitCode};
}

// --- strings ---------------------------------------------------------------
//
// Calls of a program, counted as every other; tests also call them outside
// a run, where there is nothing to count.

static void CountString(const char *call)
{
    if (Pc::Impl *pc = RunningPc())
        pc->run.Enter(call, false);
}

LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2)
{
    CountString("lstrcpyA");
    if (!lpString1 || !lpString2)
        return nullptr;
    return std::strcpy(lpString1, lpString2);
}

LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2)
{
    CountString("lstrcatA");
    if (!lpString1 || !lpString2)
        return nullptr;
    return std::strcat(lpString1, lpString2);
}

int WINAPI lstrlenA(LPCSTR lpString)
{
    CountString("lstrlenA");
    return lpString ? int(std::strlen(lpString)) : 0;
}

// Compare byte by byte, each byte as fold makes it, giving -1, 0 or 1. A
// missing string compares unequal to every text, the empty one too.
static int CompareStrings(LPCSTR a, LPCSTR b, char (*fold)(char))
{
    if (!a || !b)
        return !a && !b ? 0 : !a ? -1 : 1;
    for (;; a++, b++) {
        int d = int((unsigned char)fold(*a)) - int((unsigned char)fold(*b));
        if (d)
            return d < 0 ? -1 : 1;
        if (!*a)
            return 0;
    }
}

static char AsItIs(char c) { return c; }

int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2)
{
    CountString("lstrcmpA");
    return CompareStrings(lpString1, lpString2, AsItIs);
}

int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2)
{
    CountString("lstrcmpiA");
    return CompareStrings(lpString1, lpString2, LowerChar);
}
