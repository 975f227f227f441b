// family_test.cpp - Windows 95/98 or the NT family: the one decision the
// programs make about it, an NT kernel in a Windows 95/98 compatibility
// mode, the port instructions an NT kernel refuses, and the Setup API the
// programs read the PCI devices from there.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "family.h"
#include "host.h"
#include "programs.h"
#include "sim.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

using testsupport::SamplePath;

struct FamilyCase {
    const char *name;
    sim::Version version;
    std::optional<sim::Version> compat;
    bool windows9x;
};

const FamilyCase kFamilies[] = {
    {"Windows 95", sim::Version::Win95, std::nullopt, true},
    {"Windows 98", sim::Version::Win98, std::nullopt, true},
    {"NT", sim::Version::NT, std::nullopt, false},
    {"NT as Windows 95", sim::Version::NT, sim::Version::Win95, false},
    {"NT as Windows 98", sim::Version::NT, sim::Version::Win98, false},
};

void MakeFamily(sim::Pc &pc, const FamilyCase &c)
{
    pc.SetVersion(c.version);
    pc.SetCompatibilityMode(c.compat);
}

// A compatibility mode makes GetVersion lie; the decision is not fooled.
TEST(Family, ACompatibilityModeDoesNotMakeNtAWindows9x)
{
    for (const FamilyCase &c : kFamilies) {
        SCOPED_TRACE(c.name);
        sim::Pc pc;
        MakeFamily(pc, c);
        int windows9x = -1;
        DWORD version = 0;
        pc.Invoke([&] {
            windows9x = OnWindows9x();
            version = GetVersion();
        });
        EXPECT_EQ(windows9x, c.windows9x ? 1 : 0);
        EXPECT_EQ((version & 0x80000000u) != 0, c.windows9x || c.compat.has_value());
    }
}

// The sample K6417 PC as an NT PC in each mode, the controller listed: the
// programs find it through the Setup API, never execute a port instruction,
// run their whole sequence and restart on NT's terms.
TEST(Family, NtInEveryModeFindsTheControllerAndRestartsWithThePrivilege)
{
    for (const FamilyCase &c : kFamilies) {
        if (c.version != sim::Version::NT)
            continue;
        SCOPED_TRACE(c.name);
        sim::Pc pc;
        pc.LoadFolder(SamplePath("win98-k6417"));
        pc.SetVersion(sim::Version::NT);
        pc.SetCompatibilityMode(c.compat);
        for (const sim::Program *program : {&host::IdeSetup(), &host::IdeRemove()}) {
            pc.SetAnswers({"yes", "now"});
            sim::RunResult r = pc.Run(*program, "/D:K6417");
            EXPECT_FALSE(r.crashed) << r.Transcript();
            EXPECT_EQ(r.Lines("dialog").size(), 1u) << r.Transcript();
            EXPECT_EQ(r.Lines("debug-output"), std::vector<std::string>{"debug-output text=\"Setting token\""});
            EXPECT_EQ(r.Lines("restart"), std::vector<std::string>{"restart flags=2 result=1"});
            EXPECT_EQ(pc.PciAddressWrites() + pc.PciDataReads(), 0);
            // One device list per probe: the installer probes before its
            // question, for the driver to fit, and again for the earlier driver.
            EXPECT_EQ(pc.CallCount("SetupDiGetClassDevsA"), program == &host::IdeSetup() ? 2 : 1);
        }
        EXPECT_FALSE(pc.HasKey("HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_1E6B&DEV_6417&SUBSYS_00000000&REV_01"));
    }
}

// SETUPAPI.DLL comes from the system folder, never from the driver disk
// the program was started from.
TEST(Family, TheSetupApiOnTheDriverDiskIsNotTheOneLoaded)
{
    sim::Pc pc;
    pc.LoadFolder(SamplePath("win98-k6417"));
    pc.SetVersion(sim::Version::NT);
    pc.SetSystemFolder("C:\\WINDOWS\\SYSTEM32");
    pc.AddFolder("C:\\WINDOWS\\SYSTEM32\\IOSUBSYS");
    pc.AddFile("A:\\SETUPAPI.DLL", "not the system's");
    pc.SetAnswers({"yes", "now"});
    sim::RunResult r = pc.Run(host::IdeSetup(), "/D:K6417");
    EXPECT_EQ(r.Lines("dialog").size(), 1u) << r.Transcript();

    HMODULE bare = nullptr;
    DWORD error = 0;
    pc.Invoke([&] {
        bare = LoadLibraryA("SETUPAPI.DLL");
        error = GetLastError();
    });
    EXPECT_EQ(bare, nullptr);
    EXPECT_EQ(error, DWORD(ERROR_BAD_EXE_FORMAT));
}

// On an NT kernel a port instruction faults, whatever GetVersion says: the
// run ends as Windows ends a crashed program, with what it changed so far.
TEST(Family, APortInstructionOnAnNtKernelCrashesTheProgram)
{
    for (const FamilyCase &c : kFamilies) {
        SCOPED_TRACE(c.name);
        sim::Pc pc;
        MakeFamily(pc, c);
        sim::RunResult r = pc.Invoke([] {
            CloseHandle(CreateFileA("C:\\BEFORE.TXT", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, NULL));
            WritePort32(0xCF8, 0x80000000u);
            ReadPort32(0xCFC);
        });
        if (c.windows9x) {
            EXPECT_FALSE(r.crashed);
            EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"exit code=0"});
            continue;
        }
        EXPECT_TRUE(r.crashed);
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_EQ(r.Transcript(), "crash fault=privileged-instruction instruction=out port=0xCF8\n"
                                  "change created file C:\\BEFORE.TXT\n");
    }
}

// The host programs end with exit status 3 after a crash, and the machine
// folder keeps what the program changed before it.
int CrashingMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    CloseHandle(CreateFileA("C:\\BEFORE.TXT", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            NULL));
    return int(ReadPort32(0xCFC));
}

TEST(Family, AHostProgramThatCrashesExitsWithThreeAndKeepsItsChanges)
{
    testsupport::TempFolder tmp("family-test");
    const fs::path dir = tmp.path();
    fs::create_directories(dir / "drive_c");
    std::ofstream(dir / "machine.ini") << "[windows]\nversion = nt\ncompat = win98\n";
    const sim::Program crashing{"crashing", CrashingMain, nullptr, 0, nullptr};
    std::ostringstream out, err;
    EXPECT_EQ(host::HostMain(crashing, {"--machine", dir.string()}, out, err), 3);
    EXPECT_EQ(out.str(), "crash fault=privileged-instruction instruction=in port=0xCFC\n"
                         "change created file C:\\BEFORE.TXT\n");
    EXPECT_TRUE(fs::exists(dir / "drive_c" / "BEFORE.TXT"));
}

} // namespace
