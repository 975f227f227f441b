// win32_modules.cpp - the module calls of KERNEL32: GetModuleHandleA,
// LoadLibraryA, GetProcAddress and FreeLibrary over the system DLLs each
// Windows has.
//
// KERNEL32, USER32 and ADVAPI32 are mapped into every program (it imports
// them); on the NT family NTDLL is too, and SETUPAPI.DLL can be loaded from
// the system folder. A name without a path is looked for among the loaded
// modules, then in the program's folder (the driver disk it was started
// from), then in the system folder; a file found there that is none of the
// system's DLLs can't be run by the simulated PC and fails to load as a
// bad image.
#include "pcimpl.h"
#include "win32_sysdlls.h"

using namespace sim;

namespace {

struct Export {
    const char *name;
    FARPROC address;
};

struct SystemDll {
    const char *name;        // upper case, with the extension
    uintptr_t handle;        // the module's base address
    bool ntOnly;             // Windows 95/98 have none
    bool mappedAtStart;      // imported by every program (or the NT loader's own)
    std::vector<Export> exports; // what GetProcAddress finds
};

template <typename F>
FARPROC Proc(F *f)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void *>(f));
}

const std::vector<SystemDll> &SystemDlls()
{
    static const std::vector<SystemDll> dlls = {
        {"NTDLL.DLL", 0x7C900000, true, true, {{"RtlGetNtVersionNumbers", Proc(RtlGetNtVersionNumbers)}}},
        {"KERNEL32.DLL", 0x7C800000, false, true, {}},
        {"USER32.DLL", 0x7E410000, false, true, {}},
        {"ADVAPI32.DLL", 0x77DD0000, false, true, {}},
        {"SETUPAPI.DLL", 0x77920000, true, false,
         {{"SetupDiGetClassDevsA", Proc(SetupDiGetClassDevsA)},
          {"SetupDiEnumDeviceInfo", Proc(SetupDiEnumDeviceInfo)},
          {"SetupDiGetDeviceRegistryPropertyA", Proc(SetupDiGetDeviceRegistryPropertyA)},
          {"SetupDiDestroyDeviceInfoList", Proc(SetupDiDestroyDeviceInfoList)}}},
    };
    return dlls;
}

// The file name of a module name or path, upper case, ".DLL" added when it
// has no extension.
std::string BaseName(const std::string &name)
{
    std::string base = Upper(name.substr(name.find_last_of("\\/:") + 1));
    if (base.find('.') == std::string::npos)
        base += ".DLL";
    return base;
}

const SystemDll *DllNamed(const Pc::Impl &pc, const std::string &base)
{
    for (const SystemDll &d : SystemDlls())
        if (base == d.name && (!d.ntOnly || pc.machine.NtKernel()))
            return &d;
    return nullptr;
}

const SystemDll *DllAt(const Pc::Impl &pc, HMODULE module)
{
    for (const SystemDll &d : SystemDlls())
        if (reinterpret_cast<uintptr_t>(module) == d.handle && (!d.ntOnly || pc.machine.NtKernel()))
            return &d;
    return nullptr;
}

bool IsLoaded(const Pc::Impl &pc, const SystemDll &d)
{
    auto it = pc.run.libraryLoads.find(d.name);
    return d.mappedAtStart || (it != pc.run.libraryLoads.end() && it->second > 0);
}

// The same folder, compared as Windows compares paths.
bool SameFolder(const Pc::Impl &pc, const std::string &a, const std::string &b)
{
    PathParts pa, pb;
    if (!pc.machine.Parse(a, pa) || !pc.machine.Parse(b, pb) || pa.drive != pb.drive ||
        pa.parts.size() != pb.parts.size())
        return false;
    for (size_t i = 0; i < pa.parts.size(); i++)
        if (!EqualNoCase(pa.parts[i], pb.parts[i]))
            return false;
    return true;
}

HMODULE Load(Pc::Impl &pc, const SystemDll &d)
{
    pc.run.libraryLoads[d.name]++;
    return reinterpret_cast<HMODULE>(d.handle);
}

// A file that is there but is not a DLL the simulated PC knows.
bool FileThere(const Pc::Impl &pc, const std::string &path)
{
    FsNode *f = pc.machine.Lookup(path);
    return f && !f->folder;
}

std::string InFolder(const std::string &folder, const std::string &name)
{
    return folder + (folder.empty() || folder.back() == '\\' ? "" : "\\") + name;
}

} // namespace

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName)
{
    Pc::Impl &pc = CurrentPc();
    if (pc.run.Enter("GetModuleHandleA", false))
        return nullptr;
    if (!lpModuleName)
        return ProgramInstance();
    std::string base = BaseName(lpModuleName);
    if (pc.run.program && base == Upper(std::string(pc.run.program->name) + ".exe"))
        return ProgramInstance();
    const SystemDll *d = DllNamed(pc, base);
    if (d && IsLoaded(pc, *d))
        return reinterpret_cast<HMODULE>(d->handle);
    return pc.run.Refuse(ERROR_MOD_NOT_FOUND, nullptr);
}

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName)
{
    Pc::Impl &pc = CurrentPc();
    if (pc.run.Enter("LoadLibraryA", false))
        return nullptr;
    if (!lpLibFileName || !*lpLibFileName)
        return pc.run.Refuse(ERROR_INVALID_PARAMETER, nullptr);
    std::string name = lpLibFileName;
    std::string base = BaseName(name);
    const SystemDll *d = DllNamed(pc, base);

    if (name.find_first_of("\\/:") != std::string::npos) {
        std::string folder = name.substr(0, name.find_last_of("\\/:") + 1);
        if (d && SameFolder(pc, folder, pc.machine.SystemFolder()))
            return Load(pc, *d);
        return pc.run.Refuse(FileThere(pc, name) ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND, nullptr);
    }
    if (d && IsLoaded(pc, *d))
        return Load(pc, *d);
    if (FileThere(pc, InFolder(pc.machine.currentFolder, base)))
        return pc.run.Refuse(ERROR_BAD_EXE_FORMAT, nullptr);
    if (d)
        return Load(pc, *d);
    return pc.run.Refuse(ERROR_MOD_NOT_FOUND, nullptr);
}

// The loaded system DLL a call names; nullptr, and the call fails with
// error, when it is made to fail or the module is none.
static const SystemDll *LoadedDllOfCall(const char *call, HMODULE module, DWORD error)
{
    Pc::Impl &pc = CurrentPc();
    if (pc.run.Enter(call, false))
        return nullptr;
    const SystemDll *d = DllAt(pc, module);
    return d && IsLoaded(pc, *d) ? d : pc.run.Refuse(error, nullptr);
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    const SystemDll *d = LoadedDllOfCall("GetProcAddress", hModule, ERROR_MOD_NOT_FOUND);
    if (!d)
        return nullptr;
    // A name, not an ordinal (a value below 0x10000).
    if (reinterpret_cast<uintptr_t>(lpProcName) >= 0x10000)
        for (const Export &e : d->exports)
            if (std::string(e.name) == lpProcName)
                return e.address;
    return CurrentPc().run.Refuse(ERROR_PROC_NOT_FOUND, nullptr);
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule)
{
    Pc::Impl &pc = CurrentPc();
    const SystemDll *d = LoadedDllOfCall("FreeLibrary", hLibModule, ERROR_INVALID_HANDLE);
    if (!d)
        return FALSE;
    auto it = pc.run.libraryLoads.find(d->name);
    if (it != pc.run.libraryLoads.end() && it->second > 0)
        it->second--;
    return TRUE;
}
