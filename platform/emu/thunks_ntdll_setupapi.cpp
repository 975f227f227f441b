// thunks_ntdll_setupapi.cpp - the functions of NTDLL and SETUPAPI, which a program
// reaches through GetProcAddress: the kernel's version numbers and the
// Setup API's list of PCI devices.
#include <cstring>

#include "call.h"
#include "imports.h"
#include "win32_sysdlls.h"

namespace emu {

namespace {

// SP_DEVINFO_DATA: 28 bytes in the program, whose ULONG_PTR has 4; 32 on
// the host. The size field tells the two apart: the program's own size
// is the right one, and the host's then gets the host's.
constexpr uint32_t kProgramDevInfoSize = 28;

class DeviceInfo {
public:
    DeviceInfo(const Call &c, int i)
    {
        const char *size = c.Input(i, 4);
        if (!size)
            return;
        std::memcpy(&programSize_, size, 4);
        host_.cbSize = programSize_ == kProgramDevInfoSize ? sizeof(SP_DEVINFO_DATA) : 0;
        if (host_.cbSize == 0)
            bytes_ = c.Buffer(i, 4);
        else {
            bytes_ = c.Buffer(i, kProgramDevInfoSize);
            std::memcpy(&host_.ClassGuid, bytes_ + 4, 16);
            std::memcpy(&host_.DevInst, bytes_ + 20, 4);
            uint32_t reserved;
            std::memcpy(&reserved, bytes_ + 24, 4);
            host_.Reserved = reserved;
        }
    }
    ~DeviceInfo()
    {
        if (!bytes_ || host_.cbSize == 0)
            return;
        std::memcpy(bytes_ + 4, &host_.ClassGuid, 16);
        std::memcpy(bytes_ + 20, &host_.DevInst, 4);
        uint32_t reserved = uint32_t(host_.Reserved);
        std::memcpy(bytes_ + 24, &reserved, 4);
    }
    DeviceInfo(const DeviceInfo &) = delete;
    DeviceInfo &operator=(const DeviceInfo &) = delete;
    PSP_DEVINFO_DATA get() { return bytes_ ? &host_ : nullptr; }

private:
    char *bytes_ = nullptr;
    uint32_t programSize_ = 0;
    SP_DEVINFO_DATA host_{};
};

uint32_t NtVersion(Call &c)
{
    InOut<DWORD> major(c, 0), minor(c, 1), build(c, 2);
    RtlGetNtVersionNumbers(major.get(), minor.get(), build.get());
    return 0;
}

uint32_t ClassDevices(Call &c)
{
    GUID guid{};
    const char *given = c.Input(0, sizeof guid);
    if (given)
        std::memcpy(&guid, given, sizeof guid);
    return ToProgram(SetupDiGetClassDevsA(given ? &guid : nullptr, c.Text(1), c.Window(2), c.Arg(3)));
}

uint32_t EnumDevice(Call &c)
{
    DeviceInfo device(c, 2);
    return uint32_t(SetupDiEnumDeviceInfo(c.Handle(0), c.Arg(1), device.get()));
}

uint32_t DeviceProperty(Call &c)
{
    DeviceInfo device(c, 1);
    InOut<DWORD> type(c, 3), required(c, 6);
    char *buffer = c.Buffer(4, c.Arg(5));
    return uint32_t(SetupDiGetDeviceRegistryPropertyA(c.Handle(0), device.get(), c.Arg(2), type.get(),
                                                      reinterpret_cast<PBYTE>(buffer), c.Arg(5),
                                                      required.get()));
}

} // namespace

std::vector<Thunk> NtThunks()
{
    return {
        {"RtlGetNtVersionNumbers", NtVersion},
        {"SetupDiGetClassDevsA", ClassDevices},
        {"SetupDiEnumDeviceInfo", EnumDevice},
        {"SetupDiGetDeviceRegistryPropertyA", DeviceProperty},
        {"SetupDiDestroyDeviceInfoList", [](Call &c) { return uint32_t(SetupDiDestroyDeviceInfoList(c.Handle(0))); }},
    };
}

} // namespace emu
