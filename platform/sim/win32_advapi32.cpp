// win32_advapi32.cpp - the token calls of ADVAPI32 that a restart on the
// NT family needs (the registry calls are in win32_registry.cpp).
#include "pcimpl.h"

using namespace sim;

BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle)
{
    Pc::Impl &pc = CurrentPc();
    if (pc.run.Enter("OpenProcessToken", false))
        return FALSE;
    if (!TokenHandle || reinterpret_cast<uintptr_t>(ProcessHandle) != kProcessPseudoHandle)
        return pc.run.Refuse(TokenHandle ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER, FALSE);
    uintptr_t id = pc.run.NewHandle();
    pc.run.tokenHandles.insert(id);
    pc.run.tokenAccess[id] = DesiredAccess;
    *TokenHandle = reinterpret_cast<HANDLE>(id);
    return TRUE;
}

BOOL WINAPI LookupPrivilegeValueA(LPCSTR lpSystemName, LPCSTR lpName, PLUID lpLuid)
{
    Pc::Impl &pc = CurrentPc();
    if (pc.run.Enter("LookupPrivilegeValueA", false))
        return FALSE;
    if (!lpName || !lpLuid || !EqualNoCase(lpName, SE_SHUTDOWN_NAME))
        return pc.run.Refuse(kErrorNoSuchPrivilege, FALSE);
    lpLuid->LowPart = 19; // the shutdown privilege's number on NT
    lpLuid->HighPart = 0;
    return TRUE;
}

BOOL WINAPI AdjustTokenPrivileges(HANDLE TokenHandle, BOOL DisableAllPrivileges,
                                  PTOKEN_PRIVILEGES NewState, DWORD BufferLength,
                                  PTOKEN_PRIVILEGES PreviousState, PDWORD ReturnLength)
{
    Pc::Impl &pc = CurrentPc();
    if (pc.run.Enter("AdjustTokenPrivileges", false))
        return FALSE;
    uintptr_t id = reinterpret_cast<uintptr_t>(TokenHandle);
    if (!pc.run.tokenHandles.count(id))
        return pc.run.Refuse(ERROR_INVALID_HANDLE, FALSE);
    // As on NT: adjusting needs a token opened for it.
    if (!(pc.run.tokenAccess[id] & TOKEN_ADJUST_PRIVILEGES))
        return pc.run.Refuse(ERROR_ACCESS_DENIED, FALSE);
    // A privilege the token does not hold is not assigned, and NT still
    // answers TRUE, with ERROR_NOT_ALL_ASSIGNED as the last error.
    DWORD error = ERROR_SUCCESS;
    if (DisableAllPrivileges) {
        pc.run.shutdownPrivilege = false;
    } else if (NewState) {
        for (DWORD i = 0; i < NewState->PrivilegeCount && i < 1; i++) {
            const LUID_AND_ATTRIBUTES &p = NewState->Privileges[i];
            if (p.Luid.LowPart == 19 && p.Luid.HighPart == 0)
                pc.run.shutdownPrivilege = (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
            else
                error = ERROR_NOT_ALL_ASSIGNED;
        }
    }
    pc.run.SetLastError(error);
    return TRUE;
}
