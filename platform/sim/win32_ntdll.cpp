// win32_ntdll.cpp - NTDLL's own version numbers, which a compatibility mode
// leaves alone: the kernel's, Windows XP's 5.1 build 2600 (a free build).
#include "pcimpl.h"
#include "win32_sysdlls.h"

using namespace sim;

void WINAPI RtlGetNtVersionNumbers(DWORD *major, DWORD *minor, DWORD *build)
{
    CurrentPc().run.Enter("RtlGetNtVersionNumbers", false);
    if (major)
        *major = 5;
    if (minor)
        *minor = 1;
    if (build)
        *build = 0xF0000000u | 2600;
}
