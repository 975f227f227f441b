/*
 * win32surface.h - the Win32 functions the programs call, in one table:
 * the DLL that exports each, the bytes of arguments it takes off the stack
 * (stdcall; 0 for wsprintfA, which the caller cleans up after), and
 * whether Windows 95 exports it. The emulator binds a program's imports
 * from it, and takes from it which DLLs a program may import from; the
 * check of the executables' imports takes from it what Windows 95 offers.
 *
 * A program may import only the functions Windows 95 exports (1). The
 * others (0) are the NT family's, which the programs reach through
 * LoadLibraryA and GetProcAddress when they run there.
 *
 * A new function needs, besides its row here, its declaration in
 * platform.h (or, for an NT function the programs load at run time,
 * platform/sim/win32_sysdlls.h), the simulated PC's implementation
 * (platform/sim/win32_*.cpp) and the emulator's thunk that hands it the
 * program's arguments (platform/emu/thunks_*.cpp).
 *
 * Use: define WIN32_FUNCTION(dll, name, argumentBytes, windows95), then
 * include this file; it undefines WIN32_FUNCTION again.
 */

/* KERNEL32 */
WIN32_FUNCTION(KERNEL32, CloseHandle, 4, 1)
WIN32_FUNCTION(KERNEL32, CopyFileA, 12, 1)
WIN32_FUNCTION(KERNEL32, CreateFileA, 28, 1)
WIN32_FUNCTION(KERNEL32, DeleteFileA, 4, 1)
WIN32_FUNCTION(KERNEL32, ExitProcess, 4, 1)
WIN32_FUNCTION(KERNEL32, FreeLibrary, 4, 1)
WIN32_FUNCTION(KERNEL32, GetCommandLineA, 0, 1)
WIN32_FUNCTION(KERNEL32, GetCurrentDirectoryA, 8, 1)
WIN32_FUNCTION(KERNEL32, GetCurrentProcess, 0, 1)
WIN32_FUNCTION(KERNEL32, GetFileAttributesA, 4, 1)
WIN32_FUNCTION(KERNEL32, GetLastError, 0, 1)
WIN32_FUNCTION(KERNEL32, GetModuleHandleA, 4, 1)
WIN32_FUNCTION(KERNEL32, GetProcAddress, 8, 1)
WIN32_FUNCTION(KERNEL32, GetSystemDirectoryA, 8, 1)
WIN32_FUNCTION(KERNEL32, GetVersion, 0, 1)
WIN32_FUNCTION(KERNEL32, GetWindowsDirectoryA, 8, 1)
WIN32_FUNCTION(KERNEL32, LoadLibraryA, 4, 1)
WIN32_FUNCTION(KERNEL32, MoveFileA, 8, 1)
WIN32_FUNCTION(KERNEL32, OpenFile, 12, 1)
WIN32_FUNCTION(KERNEL32, OutputDebugStringA, 4, 1)
WIN32_FUNCTION(KERNEL32, ReadFile, 20, 1)
WIN32_FUNCTION(KERNEL32, SetFileAttributesA, 8, 1)
WIN32_FUNCTION(KERNEL32, Sleep, 4, 1)
WIN32_FUNCTION(KERNEL32, WriteFile, 20, 1)
WIN32_FUNCTION(KERNEL32, _lclose, 4, 1)
WIN32_FUNCTION(KERNEL32, lstrcatA, 8, 1)
WIN32_FUNCTION(KERNEL32, lstrcmpA, 8, 1)
WIN32_FUNCTION(KERNEL32, lstrcmpiA, 8, 1)
WIN32_FUNCTION(KERNEL32, lstrcpyA, 8, 1)
WIN32_FUNCTION(KERNEL32, lstrlenA, 4, 1)

/* USER32 */
WIN32_FUNCTION(USER32, CheckRadioButton, 16, 1)
WIN32_FUNCTION(USER32, DialogBoxParamA, 20, 1)
WIN32_FUNCTION(USER32, EndDialog, 8, 1)
WIN32_FUNCTION(USER32, ExitWindowsEx, 8, 1)
WIN32_FUNCTION(USER32, MessageBoxA, 16, 1)
WIN32_FUNCTION(USER32, wsprintfA, 0, 1)

/* ADVAPI32 */
WIN32_FUNCTION(ADVAPI32, AdjustTokenPrivileges, 24, 1)
WIN32_FUNCTION(ADVAPI32, LookupPrivilegeValueA, 12, 1)
WIN32_FUNCTION(ADVAPI32, OpenProcessToken, 12, 1)
WIN32_FUNCTION(ADVAPI32, RegCloseKey, 4, 1)
WIN32_FUNCTION(ADVAPI32, RegDeleteKeyA, 8, 1)
WIN32_FUNCTION(ADVAPI32, RegEnumKeyExA, 32, 1)
WIN32_FUNCTION(ADVAPI32, RegOpenKeyExA, 20, 1)
WIN32_FUNCTION(ADVAPI32, RegQueryValueExA, 24, 1)

/* The NT family's, loaded at run time */
WIN32_FUNCTION(NTDLL, RtlGetNtVersionNumbers, 12, 0)
WIN32_FUNCTION(SETUPAPI, SetupDiDestroyDeviceInfoList, 4, 0)
WIN32_FUNCTION(SETUPAPI, SetupDiEnumDeviceInfo, 12, 0)
WIN32_FUNCTION(SETUPAPI, SetupDiGetClassDevsA, 16, 0)
WIN32_FUNCTION(SETUPAPI, SetupDiGetDeviceRegistryPropertyA, 28, 0)

#undef WIN32_FUNCTION
