// runner_test.cpp - what the runner itself promises, shown on the
// installer with its entry point replaced by a few instructions: faults
// end the run as Windows ends a crashed program, the port instructions
// reach the simulated PC, the entry point's return value is the exit
// code; and what it refuses to load, it names.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "ascii.h"
#include "hex.h"
#include "imports.h"
#include "loadable.h"
#include "realexe.h"
#include "testsupport.h"

namespace {

using emu::Hex;

std::string ReadFile(const std::string &path) { return testsupport::ReadBytes(path); }

void Put32(std::string &bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        bytes[at + i] = char(v >> (8 * i));
}

// The installer's file, to be changed and loaded.
struct Installer {
    std::string bytes = ReadFile(std::string(IDE_WIN32_BIN) + "/idesetup.exe");
    emu::PeImage image = emu::ReadPeImage(bytes);

    uint32_t Entry() const { return image.imageBase + image.entryRva; }
    const emu::PeSection &Section(const std::string &name) const
    {
        for (const emu::PeSection &s : image.sections)
            if (s.name == name)
                return s;
        throw std::runtime_error("no section " + name);
    }
    // The first section that holds no code.
    // The first section the program may write.
    uint32_t Writable() const
    {
        for (const emu::PeSection &s : image.sections)
            if (s.characteristics & 0x80000000u)
                return image.imageBase + s.rva;
        throw std::runtime_error("no writable section");
    }
    uint32_t Data() const
    {
        for (const emu::PeSection &s : image.sections)
            if (!(s.characteristics & 0x20000020u))
                return image.imageBase + s.rva;
        throw std::runtime_error("no data section");
    }
    size_t FileOffset(uint32_t rva) const
    {
        for (const emu::PeSection &s : image.sections)
            if (rva >= s.rva && rva - s.rva < s.rawSize)
                return s.rawOffset + (rva - s.rva);
        throw std::runtime_error("address outside the file");
    }
    // Where the loader puts the address of an imported function.
    uint32_t Slot(const std::string &function) const
    {
        for (const emu::PeImport &i : image.imports)
            if (i.function == function)
                return image.imageBase + i.iatRva;
        throw std::runtime_error("no import " + function);
    }
    void AtEntry(const std::vector<uint8_t> &code)
    {
        size_t at = FileOffset(image.entryRva);
        std::copy(code.begin(), code.end(), bytes.begin() + long(at));
    }
    void Rename(const std::string &from, const std::string &to)
    {
        size_t at = bytes.find(from + '\0');
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at, to.size(), to);
    }
    std::unique_ptr<emu::Executable> Load() const { return emu::Executable::FromBytes("idesetup", bytes); }
};

// A few i386 instructions, little-endian immediates.
struct Code {
    std::vector<uint8_t> bytes;
    Code &Op(std::initializer_list<uint8_t> b) { bytes.insert(bytes.end(), b); return *this; }
    Code &Imm(uint32_t v)
    {
        for (int i = 0; i < 4; i++)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Code &MovEax(uint32_t v) { return Op({0xB8}).Imm(v); }
    Code &MovEdx(uint32_t v) { return Op({0xBA}).Imm(v); }
    Code &Push(uint32_t v) { return Op({0x68}).Imm(v); }
    Code &CallThrough(uint32_t slot) { return Op({0xFF, 0x15}).Imm(slot); }
    Code &Ret() { return Op({0xC3}); }
    Code &Text(const std::string &s) { bytes.insert(bytes.end(), s.begin(), s.end()); bytes.push_back(0); return *this; }
};

// --- faults ---

struct CrashCase {
    const char *name;
    sim::Version version;
    std::function<std::vector<uint8_t>(const Installer &)> code;
    std::function<std::string(const Installer &)> line; // the crash line, as a regular expression
};

const std::vector<CrashCase> &CrashCases()
{
    using V = sim::Version;
    static const std::vector<CrashCase> cases = {
        {"a write through a NULL pointer", V::Win98,
         [](const Installer &) { return Code().Op({0xC7, 0x05}).Imm(0x10).Imm(1).bytes; },
         [](const Installer &i) { return "crash fault=access-violation address=" + Hex(i.Entry()) + " write=0x00000010"; }},
        {"a read through a NULL pointer", V::Win98, [](const Installer &) { return Code().Op({0xA1}).Imm(0).bytes; },
         [](const Installer &i) { return "crash fault=access-violation address=" + Hex(i.Entry()) + " read=0x00000000"; }},
        {"a write into the program's own code", V::Win98,
         [](const Installer &i) { return Code().Op({0xC7, 0x05}).Imm(i.Entry()).Imm(0).bytes; },
         [](const Installer &i) {
             return "crash fault=access-violation address=" + Hex(i.Entry()) + " write=" + Hex(i.Entry());
         }},
        {"a jump into data", V::Win98,
         [](const Installer &i) { return Code().MovEax(i.Data()).Op({0xFF, 0xE0}).bytes; },
         [](const Installer &i) {
             return "crash fault=access-violation address=" + Hex(i.Data()) + " execute=" + Hex(i.Data());
         }},
        {"a jump to where nothing is", V::Win98,
         [](const Installer &) { return Code().MovEax(0x00300000).Op({0xFF, 0xE0}).bytes; },
         [](const Installer &) { return std::string("crash fault=access-violation address=0x00300000 execute=0x00300000"); }},
        {"an invalid instruction", V::Win98, [](const Installer &) { return Code().Op({0x0F, 0x0B}).bytes; },
         [](const Installer &i) { return "crash fault=illegal-instruction address=" + Hex(i.Entry()); }},
        {"HLT, a kernel's instruction", V::Win98, [](const Installer &) { return Code().Op({0xF4}).bytes; },
         [](const Installer &i) { return "crash fault=privileged-instruction address=" + Hex(i.Entry()); }},
        {"a read of CR0", V::Win95, [](const Installer &) { return Code().Op({0x0F, 0x20, 0xC0}).bytes; },
         [](const Installer &i) { return "crash fault=privileged-instruction address=" + Hex(i.Entry()); }},
        {"a division by zero", V::Win98, [](const Installer &) { return Code().Op({0x31, 0xC9, 0xF7, 0xF1}).bytes; },
         [](const Installer &i) { return "crash fault=integer-divide-by-zero address=" + Hex(i.Entry() + 2); }},
        {"a breakpoint", V::NT, [](const Installer &) { return Code().Op({0xCC}).bytes; },
         [](const Installer &i) { return "crash fault=breakpoint address=" + Hex(i.Entry()); }},
        {"a stack that runs over", V::Win98, [](const Installer &) { return Code().Op({0x50, 0xEB, 0xFD}).bytes; },
         [](const Installer &i) { return "crash fault=stack-overflow address=" + Hex(i.Entry()) + " write=0x[0-9A-F]{8}"; }},
        {"OUT on NT", V::NT,
         [](const Installer &) { return Code().MovEdx(0xCF8).MovEax(0x80000000).Op({0xEF}).Ret().bytes; },
         [](const Installer &) { return std::string("crash fault=privileged-instruction instruction=out port=0xCF8"); }},
        {"a byte IN on NT", V::NT, [](const Installer &) { return Code().MovEdx(0xCFC).Op({0xEC}).Ret().bytes; },
         [](const Installer &) { return std::string("crash fault=privileged-instruction instruction=in port=0xCFC"); }},
        {"a bad pointer handed to a system function", V::Win98,
         [](const Installer &i) { return Code().Push(0x10).CallThrough(i.Slot("DeleteFileA")).Ret().bytes; },
         [](const Installer &) { return std::string("crash fault=access-violation address=0x7FF[0-9A-F]{5} read=0x00000010 call=DeleteFileA"); }},
    };
    return cases;
}

// Each case twice: the second run starts from the CPU the crash left,
// made fresh again.
TEST(Runner, FaultsEndTheRunAsACrashNamingTheFaultAndTheAddress)
{
    SKIP_WITHOUT_EXECUTABLES();
    for (const CrashCase &c : CrashCases()) {
        Installer installer;
        installer.AtEntry(c.code(installer));
        auto exe = installer.Load();
        for (int again = 0; again < 2; again++) {
            SCOPED_TRACE(std::string(c.name) + (again ? ", again" : ""));
            sim::Pc pc;
            pc.SetVersion(c.version);
            sim::RunResult run = pc.Run(exe->Program(), "");
            EXPECT_TRUE(run.crashed);
            EXPECT_EQ(run.exitCode, 3);
            ASSERT_EQ(run.events.size(), 1u) << run.Transcript();
            EXPECT_TRUE(std::regex_match(run.events[0].line, std::regex(c.line(installer))))
                << run.events[0].line << "\nexpected " << c.line(installer);
        }
    }
}

TEST(Runner, ACrashKeepsTheChangesMadeBeforeIt)
{
    SKIP_WITHOUT_EXECUTABLES();
    Installer installer;
    // DeleteFileA("A:\k6417.mpd"), then a write through NULL; the name follows the code.
    const uint32_t name = installer.Entry() + 16;
    std::vector<uint8_t> code = Code().Push(name).CallThrough(installer.Slot("DeleteFileA")).Op({0xA3}).Imm(0).bytes;
    code.resize(16, 0x90);
    installer.AtEntry(Code{code}.Text("A:\\k6417.mpd").bytes);
    auto exe = installer.Load();
    sim::Pc pc;
    pc.LoadFolder(testsupport::SamplePath("win98-k6417"));
    sim::RunResult run = pc.Run(exe->Program(), "");
    EXPECT_EQ(run.Transcript(), "crash fault=access-violation address=" + Hex(installer.Entry() + 11) +
                                    " write=0x00000000\nchange deleted file A:\\k6417.mpd\n");
    EXPECT_FALSE(pc.File("A:\\k6417.mpd"));
    EXPECT_EQ(run.exitCode, 3);
}

// --- the port instructions and the entry point's return ---

TEST(Runner, PortInstructionsReachThePciConfigurationSpaceOnWindows9x)
{
    SKIP_WITHOUT_EXECUTABLES();
    struct Case {
        const char *name;
        Code code;
        uint32_t exitCode;
    };
    const Case cases[] = {
        {"the entry point's return value is the exit code", Code().MovEax(7).Ret(), 7},
        {"00:07.1 read through 0xCF8 and 0xCFC",
         Code().MovEdx(0xCF8).MovEax(0x80003900).Op({0xEF}).MovEdx(0xCFC).Op({0xED}).Ret(), 0x64171E6B},
        {"an empty slot reads all ones",
         Code().MovEdx(0xCF8).MovEax(0x80004000).Op({0xEF}).MovEdx(0xCFC).Op({0xED}).Ret(), 0xFFFFFFFF},
        {"a byte read: nothing behind it", Code().MovEax(0x12345678).MovEdx(0xCFC).Op({0xEC}).Ret(), 0x123456FF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Installer installer;
        installer.AtEntry(c.code.bytes);
        auto exe = installer.Load();
        sim::Pc pc;
        pc.LoadFolder(testsupport::SamplePath("win98-k6417"));
        sim::RunResult run = pc.Run(exe->Program(), "");
        EXPECT_EQ(uint32_t(run.exitCode), c.exitCode) << run.Transcript();
        EXPECT_FALSE(run.crashed);
    }
}

// The runner keeps an executable's CPU from run to run; each run still
// starts as a new process: the program's variables and its stack as new.
TEST(Runner, EveryRunStartsAsANewProcess)
{
    SKIP_WITHOUT_EXECUTABLES();
    Installer installer;
    const uint32_t variable = installer.Writable();
    // return variable + [esp-256]; then variable += 1 and [esp-256] = 0x55
    installer.AtEntry(Code()
                          .Op({0xA1}).Imm(variable)
                          .Op({0x03, 0x84, 0x24}).Imm(0xFFFFFF00)
                          .Op({0xFF, 0x05}).Imm(variable)
                          .Op({0xC7, 0x84, 0x24}).Imm(0xFFFFFF00).Imm(0x55)
                          .Ret()
                          .bytes);
    auto exe = installer.Load();
    for (int run = 1; run <= 3; run++) {
        SCOPED_TRACE("run " + std::to_string(run));
        sim::Pc pc;
        EXPECT_EQ(pc.Run(exe->Program(), "").Transcript(), "exit code=0\n");
    }
}

// --- what it refuses to load ---

TEST(Runner, WhatCannotBeLoadedIsALoadErrorNamingIt)
{
    SKIP_WITHOUT_EXECUTABLES();
    struct Case {
        const char *name;
        std::function<void(Installer &)> change;
        const char *message;
    };
    const Case cases[] = {
        {"not an executable", [](Installer &i) { i.bytes = "hello"; }, "not an executable (no MZ header)"},
        {"an x86-64 executable",
         [](Installer &i) {
             size_t coff = size_t(uint8_t(i.bytes[0x3C])) | size_t(uint8_t(i.bytes[0x3D])) << 8;
             i.bytes[coff + 4] = char(0x64);
             i.bytes[coff + 5] = char(0x86);
         },
         "not an i386 executable"},
        {"an import the simulated PC does not have", [](Installer &i) { i.Rename("lstrlenA", "lstrlenW"); },
         "imports KERNEL32.dll!lstrlenW, which the simulated PC does not have"},
        {"an import from another DLL", [](Installer &i) { i.Rename("USER32.dll", "USER64.dll"); },
         "imports USER64.dll!CheckRadioButton: USER64.dll is not a DLL that every Windows maps into a program"},
        {"an import by ordinal",
         [](Installer &i) {
             // Both tables name lstrlenA by the address of its hint and name.
             const emu::PeSection &idata = i.Section(".idata");
             uint32_t rva = uint32_t(i.bytes.find(std::string("lstrlenA") + '\0') - 2 - idata.rawOffset + idata.rva);
             std::string entry(4, '\0');
             Put32(entry, 0, rva);
             for (size_t at = i.bytes.find(entry, idata.rawOffset); at != std::string::npos && at < idata.rawOffset + idata.rawSize;
                  at = i.bytes.find(entry, at + 4))
                 Put32(i.bytes, at, 0x80000000u | 12);
         },
         "imports KERNEL32.dll!#12 by ordinal; the runner binds by name"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Installer installer;
        c.change(installer);
        try {
            installer.Load();
            ADD_FAILURE() << "loaded";
        } catch (const emu::LoadError &e) {
            EXPECT_EQ(e.message, c.message);
        }
    }
}

} // namespace

namespace {

// Every function of the Win32 surface has its thunk in the runner: a
// Windows 95 function a program may import by its DLL in any case, an NT
// function only through GetProcAddress.
TEST(Runner, BindsEveryFunctionOfTheWin32Surface)
{
    ASSERT_NO_THROW(emu::Functions());
    size_t rows = 0;
#define WIN32_FUNCTION(dll, name, bytes, windows95)                                                    \
    {                                                                                                   \
        rows++;                                                                                         \
        const emu::Function *f = emu::ImportNamed(sim::Lower(#dll ".dll"), #name);                      \
        EXPECT_EQ(f != nullptr, bool(windows95)) << #dll " " #name;                                     \
        if (f)                                                                                          \
            EXPECT_EQ(f->argBytes, uint32_t(bytes)) << #name;                                           \
    }
#include "win32surface.h"
    EXPECT_EQ(emu::Functions().size(), rows);
    EXPECT_FALSE(emu::ImportableDll("NTDLL.DLL"));
    EXPECT_FALSE(emu::ImportableDll("SETUPAPI.DLL"));
}

} // namespace
