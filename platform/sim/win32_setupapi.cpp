// win32_setupapi.cpp - the Setup API's device list as the NT family gives
// it: the PCI functions of the simulated PC (every bus), each with its
// hardware IDs, bus number and address.
#include "pcimpl.h"
#include "win32_sysdlls.h"

#include <cstdio>
#include <cstring>

using namespace sim;

namespace {

// The configuration address keeps the bus in bits 16-23, the device in 11-15 and the function in
// 8-10. For example, 0x00011A00 is bus 1, device 3 (0x1A00 >> 11) and function 2 ((0x1A00 >> 8) &
// 7).
constexpr DWORD kBusShift = 16, kDeviceShift = 11, kFunctionShift = 8;

// The vector lives in run.deviceLists under the handle's value. A handle that was never handed
// out, or was destroyed, gives nullptr.
std::vector<DWORD> *ListOf(Pc::Impl &pc, HDEVINFO list)
{
    auto it = pc.run.deviceLists.find(reinterpret_cast<uintptr_t>(list));
    return it == pc.run.deviceLists.end() ? nullptr : &it->second;
}

// The configuration address of the device a call's SP_DEVINFO_DATA names;
// false, and the call fails, when it is made to fail or names none.
bool DeviceOfCall(const char *call, HDEVINFO list, PSP_DEVINFO_DATA data, DWORD *address)
{
    Pc::Impl &pc = CurrentPc();
    if (pc.run.Enter(call, false))
        return false;
    std::vector<DWORD> *devices = ListOf(pc, list);
    // DevInst is the member's index plus one, as SetupDiEnumDeviceInfo sets it, so 0 names no
    // device. An unknown list fails with ERROR_INVALID_HANDLE; any other bad argument fails with
    // ERROR_INVALID_PARAMETER.
    if (!devices || !data || data->cbSize != sizeof(SP_DEVINFO_DATA) || data->DevInst == 0 ||
        data->DevInst > devices->size()) {
        pc.run.SetLastError(devices ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return false;
    }
    *address = (*devices)[data->DevInst - 1];
    return true;
}

// The REG_MULTI_SZ of a PCI function's hardware IDs, most specific first.
std::string HardwareIds(DWORD ids)
{
    char id[64];
    // The low 16 bits of ids are the vendor and the high 16 bits the device. For example,
    // 0x00020001 gives "PCI\VEN_0001&DEV_0002".
    std::snprintf(id, sizeof id, "PCI\\VEN_%04X&DEV_%04X", unsigned(ids & 0xFFFF), unsigned(ids >> 16));
    std::string base = id;
    std::string list;
    // Each of the four IDs ends in its own NUL, and the extra NUL returned below closes the list.
    for (const std::string &s : {base + "&SUBSYS_00000000&REV_00", base + "&SUBSYS_00000000", base + "&REV_00", base})
        list += s + '\0';
    return list + '\0';
}

// Hand out a property the Win32 way: too small a buffer fails with the size needed.
BOOL GiveProperty(Pc::Impl &pc, DWORD type, const std::string &bytes, PDWORD typeOut, PBYTE buffer,
                  DWORD size, PDWORD required)
{
    // The type and the size needed are written even when the copy fails, so a caller can pass a
    // null buffer first to learn the size.
    if (typeOut)
        *typeOut = type;
    if (required)
        *required = DWORD(bytes.size());
    if (!buffer || size < bytes.size())
        return pc.run.Refuse(kErrorInsufficientBuffer, FALSE);
    std::memcpy(buffer, bytes.data(), bytes.size());
    return TRUE;
}

// The four bytes of the DWORD are taken in the host's byte order.
std::string DwordBytes(DWORD v) { return std::string(reinterpret_cast<const char *>(&v), 4); }

} // namespace

HDEVINFO WINAPI SetupDiGetClassDevsA(const GUID *ClassGuid, PCSTR Enumerator, HWND hwndParent,
                                     DWORD Flags)
{
    Pc::Impl &pc = CurrentPc();
    if (pc.run.Enter("SetupDiGetClassDevsA", false))
        return INVALID_HANDLE_VALUE;
    // Without a class GUID, the caller must ask for all classes.
    if (!ClassGuid && !(Flags & DIGCF_ALLCLASSES))
        return pc.run.Refuse(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    std::vector<DWORD> devices;
    // A null enumerator or "PCI" in any case lists every key of machine.pci in the map's order.
    // Any other enumerator gives an empty list that is still a valid handle.
    if (!Enumerator || EqualNoCase(Enumerator, "PCI"))
        for (const auto &d : pc.machine.pci)
            devices.push_back(d.first);
    // The list of addresses is kept under a fresh handle until SetupDiDestroyDeviceInfoList erases
    // it.
    uintptr_t id = pc.run.NewHandle();
    pc.run.deviceLists[id] = devices;
    return reinterpret_cast<HDEVINFO>(id);
}

BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex,
                                  PSP_DEVINFO_DATA DeviceInfoData)
{
    Pc::Impl &pc = CurrentPc();
    if (pc.run.Enter("SetupDiEnumDeviceInfo", false))
        return FALSE;
    std::vector<DWORD> *devices = ListOf(pc, DeviceInfoSet);
    if (!devices)
        return pc.run.Refuse(ERROR_INVALID_HANDLE, FALSE);
    if (!DeviceInfoData || DeviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA))
        return pc.run.Refuse(kErrorInvalidUserBuffer, FALSE);
    if (MemberIndex >= devices->size())
        return pc.run.Refuse(ERROR_NO_MORE_ITEMS, FALSE);
    std::memset(&DeviceInfoData->ClassGuid, 0, sizeof DeviceInfoData->ClassGuid);
    // Numbering from one keeps 0 free, and DeviceOfCall rejects 0.
    DeviceInfoData->DevInst = MemberIndex + 1;
    DeviceInfoData->Reserved = 0;
    return TRUE;
}

BOOL WINAPI SetupDiGetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet,
                                              PSP_DEVINFO_DATA DeviceInfoData, DWORD Property,
                                              PDWORD PropertyRegDataType, PBYTE PropertyBuffer,
                                              DWORD PropertyBufferSize, PDWORD RequiredSize)
{
    DWORD address;
    if (!DeviceOfCall("SetupDiGetDeviceRegistryPropertyA", DeviceInfoSet, DeviceInfoData, &address))
        return FALSE;
    Pc::Impl &pc = CurrentPc();
    switch (Property) {
    case SPDRP_HARDWAREID:
        return GiveProperty(pc, REG_MULTI_SZ, HardwareIds(pc.machine.pci.at(address)), PropertyRegDataType,
                            PropertyBuffer, PropertyBufferSize, RequiredSize);
    case SPDRP_BUSNUMBER:
        return GiveProperty(pc, REG_DWORD, DwordBytes((address >> kBusShift) & 0xFF),
                            PropertyRegDataType, PropertyBuffer, PropertyBufferSize, RequiredSize);
    // For example, device 3 and function 2 give 0x00030002.
    case SPDRP_ADDRESS: // device << 16 | function
        return GiveProperty(pc, REG_DWORD,
                            DwordBytes(((address >> kDeviceShift) & 0x1F) << 16 | ((address >> kFunctionShift) & 7)),
                            PropertyRegDataType, PropertyBuffer, PropertyBufferSize, RequiredSize);
    }
    // Any property other than these three fails.
    pc.run.SetLastError(kErrorInvalidData);
    return FALSE;
}

BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet)
{
    Pc::Impl &pc = CurrentPc();
    if (pc.run.Enter("SetupDiDestroyDeviceInfoList", false))
        return FALSE;
    // A second destroy of the same handle finds nothing to erase and fails with
    // ERROR_INVALID_HANDLE.
    if (!pc.run.deviceLists.erase(reinterpret_cast<uintptr_t>(DeviceInfoSet)))
        return pc.run.Refuse(ERROR_INVALID_HANDLE, FALSE);
    return TRUE;
}
