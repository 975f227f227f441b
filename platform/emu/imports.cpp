// imports.cpp - see imports.h.
#include "imports.h"

#include <map>
#include <stdexcept>

#include "ascii.h"
#include "memorymap.h"
#include "platform.h"
#include "win32_sysdlls.h"

namespace emu {

namespace {

// Exit 0 is the return address of calls into the program.
constexpr uint32_t kFirstStandIn = 1;

std::map<std::string, Handler> AllThunks()
{
    std::map<std::string, Handler> thunks;
    for (auto part : {Kernel32Thunks(), User32Thunks(), Advapi32Thunks(), NtThunks()})
        for (const Thunk &t : part)
            thunks[t.name] = t.handler;
    return thunks;
}

template <typename F>
const void *Address(F *f)
{
    return reinterpret_cast<const void *>(f);
}

// The table of the Win32 surface, each function with its thunk. A row
// without a thunk, or a thunk without a row, is a mistake of the build.
std::vector<Function> BindTable()
{
    std::map<std::string, Handler> thunks = AllThunks();
    std::vector<Function> all;
    auto bind = [&](const char *dll, const char *name, uint32_t bytes, bool windows95, const void *address) {
        auto t = thunks.find(name);
        if (t == thunks.end())
            throw std::logic_error(std::string("the emulator has no thunk for ") + dll + " " + name);
        all.push_back(Function{std::string(dll) + ".DLL", name, bytes, windows95, t->second, address});
        thunks.erase(t);
    };
#define WIN32_FUNCTION(dll, name, bytes, windows95) bind(#dll, #name, bytes, windows95, Address(&name));
#include "win32surface.h"
    if (!thunks.empty())
        throw std::logic_error("a thunk of the emulator for a function the table lacks: " + thunks.begin()->first);
    return all;
}

} // namespace

const std::vector<Function> &Functions()
{
    static const std::vector<Function> all = BindTable();
    return all;
}

uint32_t ExitOf(size_t index) { return kExitPage + uint32_t(index + kFirstStandIn) * kExitSize; }

const Function *FunctionAt(uint32_t eip)
{
    if (eip < ExitOf(0) || (eip - kExitPage) % kExitSize != 0)
        return nullptr;
    size_t index = (eip - kExitPage) / kExitSize - kFirstStandIn;
    return index < Functions().size() ? &Functions()[index] : nullptr;
}

bool ImportableDll(const std::string &dll)
{
    for (const Function &f : Functions())
        if (f.windows95 && sim::EqualNoCase(f.dll, dll))
            return true;
    return false;
}

const Function *ImportNamed(const std::string &dll, const std::string &name)
{
    for (const Function &f : Functions())
        if (f.windows95 && sim::EqualNoCase(f.dll, dll) && name == f.name)
            return &f;
    return nullptr;
}

uint32_t ExitOfSimAddress(const void *address)
{
    const std::vector<Function> &all = Functions();
    for (size_t i = 0; i < all.size(); i++)
        if (all[i].simAddress == address)
            return ExitOf(i);
    return 0;
}

} // namespace emu
