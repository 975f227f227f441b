// advapi32.cpp - the ADVAPI32 functions a program may import: the
// registry and the token calls of a restart on NT.
#include <cstring>

#include "call.h"
#include "imports.h"

namespace emu {

namespace {

constexpr uint32_t kPrivilegeSize = 12; // LUID_AND_ATTRIBUTES

uint32_t EnumKey(Call &c)
{
    InOut<DWORD> nameSize(c, 3), classSize(c, 6);
    InOut<DWORD> reserved(c, 4);
    InOut<FILETIME> written(c, 7);
    char *name = c.Buffer(2, nameSize.get() ? *nameSize.get() : 0);
    char *keyClass = c.Buffer(5, classSize.get() ? *classSize.get() : 0);
    return uint32_t(RegEnumKeyExA(c.Key(0), c.Arg(1), name, nameSize.get(), reserved.get(), keyClass,
                                  classSize.get(), written.get()));
}

uint32_t QueryValue(Call &c)
{
    InOut<DWORD> reserved(c, 2), type(c, 3), size(c, 5);
    char *data = c.Buffer(4, size.get() ? *size.get() : 0);
    return uint32_t(RegQueryValueExA(c.Key(0), c.Text(1), reserved.get(), type.get(),
                                     reinterpret_cast<LPBYTE>(data), size.get()));
}

uint32_t OpenKey(Call &c)
{
    HandleOut<HKEY> key(c, 4);
    return uint32_t(RegOpenKeyExA(c.Key(0), c.Text(1), c.Arg(2), c.Arg(3), key.get()));
}

uint32_t OpenToken(Call &c)
{
    HandleOut<HANDLE> token(c, 2);
    return uint32_t(OpenProcessToken(c.Handle(0), c.Arg(1), token.get()));
}

uint32_t LookupPrivilege(Call &c)
{
    InOut<LUID> luid(c, 2);
    return uint32_t(LookupPrivilegeValueA(c.Text(0), c.Text(1), luid.get()));
}

// TOKEN_PRIVILEGES is a count and that many privileges: the whole list
// must be there; the host structure holds the first, all the simulated
// PC looks at.
uint32_t AdjustPrivileges(Call &c)
{
    TOKEN_PRIVILEGES wanted{};
    PTOKEN_PRIVILEGES newState = nullptr;
    if (const char *count = c.Input(2, 4)) {
        std::memcpy(&wanted.PrivilegeCount, count, 4);
        uint64_t size = 4 + uint64_t(wanted.PrivilegeCount) * kPrivilegeSize;
        if (size > 0xFFFFFFFFu)
            throw BadPointer{c.Arg(2), kRead};
        const char *all = c.Input(2, uint32_t(size));
        if (wanted.PrivilegeCount > 0)
            std::memcpy(&wanted.Privileges[0], all + 4, kPrivilegeSize);
        newState = &wanted;
    }
    char *previous = c.Buffer(4, c.Arg(3));
    InOut<DWORD> returned(c, 5);
    return uint32_t(AdjustTokenPrivileges(c.Handle(0), c.Int(1), newState, c.Arg(3),
                                          reinterpret_cast<PTOKEN_PRIVILEGES>(previous), returned.get()));
}

} // namespace

std::vector<Thunk> Advapi32Thunks()
{
    return {
        {"AdjustTokenPrivileges", AdjustPrivileges},
        {"LookupPrivilegeValueA", LookupPrivilege},
        {"OpenProcessToken", OpenToken},
        {"RegCloseKey", [](Call &c) { return uint32_t(RegCloseKey(c.Key(0))); }},
        {"RegDeleteKeyA", [](Call &c) { return uint32_t(RegDeleteKeyA(c.Key(0), c.Text(1))); }},
        {"RegEnumKeyExA", EnumKey},
        {"RegOpenKeyExA", OpenKey},
        {"RegQueryValueExA", QueryValue},
    };
}

} // namespace emu
