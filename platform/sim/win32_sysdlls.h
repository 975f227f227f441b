// win32_sysdlls.h - the functions of the system DLLs that the programs reach only
// through LoadLibraryA and GetProcAddress: NTDLL's true version numbers
// and the Setup API's device list. The simulated PC implements them with
// their Win32 signatures; GetProcAddress hands them out.
#pragma once

#include "platform.h"

extern "C" {

void WINAPI RtlGetNtVersionNumbers(DWORD *major, DWORD *minor, DWORD *build);

HDEVINFO WINAPI SetupDiGetClassDevsA(const GUID *ClassGuid, PCSTR Enumerator, HWND hwndParent,
                                     DWORD Flags);
BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex,
                                  PSP_DEVINFO_DATA DeviceInfoData);
BOOL WINAPI SetupDiGetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet,
                                              PSP_DEVINFO_DATA DeviceInfoData, DWORD Property,
                                              PDWORD PropertyRegDataType, PBYTE PropertyBuffer,
                                              DWORD PropertyBufferSize, PDWORD RequiredSize);
BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet);

} // extern "C"
