// foreign_keys_test.cpp - what the programs must never delete: another
// maker's device whose name happens to hold the chip's ID, and the whole
// device class that a damaged "Driver" value names.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "programs.h"
#include "sim.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

using testsupport::kHklm;
using testsupport::SamplePath;

const std::string kClass = kHklm + testsupport::kClassBranch + "\\";
// Another maker's network adapter with device ID 6417, enumerated before the
// controller, and its driver key.
const std::string kForeign = kHklm + testsupport::kPciBranch + "\\VEN_10EC&DEV_6417&SUBSYS_64171E6B&REV_10";
const std::string kForeignSection =
    "[HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_10EC&DEV_6417&SUBSYS_64171E6B&REV_10]\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_10EC&DEV_6417&SUBSYS_64171E6B&REV_10\\BUS_00&DEV_0C&FUNC_00]\r\n"
    "\"Class\"=\"Net\"\r\n\"Driver\"=\"Net\\\\0001\"\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\Class\\Net\\0001]\r\n"
    "\"DriverDesc\"=\"Another maker's network adapter\"\r\n\r\n";

std::string Read(const fs::path &p) { return testsupport::ReadBytes(p); }

void Replace(std::string &text, const std::string &what, const std::string &with)
{
    size_t at = text.find(what);
    ASSERT_NE(at, std::string::npos) << what;
    text.replace(at, what.size(), with);
}

// The K6417 sample with the foreign device listed first under Enum\PCI and
// the secondary channel's "Driver" value damaged to name a whole class.
class ForeignKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = tmp_.path() / "pc";
        fs::copy(SamplePath("win98-k6417"), dir_, fs::copy_options::recursive);
        std::string reg = Read(dir_ / "registry.reg");
        Replace(reg, "[HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_1D4E", kForeignSection + "[HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_1D4E");
        Replace(reg, "\"Driver\"=\"hdc\\\\0002\"", "\"Driver\"=\"DiskDrive\"");
        std::ofstream(dir_ / "registry.reg", std::ios::binary) << reg;
        pc.LoadFolder(dir_.string());
        ASSERT_EQ(pc.Subkeys(kHklm + "Enum\\PCI").front(), "VEN_10EC&DEV_6417&SUBSYS_64171E6B&REV_10");
    }

    void ExpectForeignKeysKept()
    {
        EXPECT_TRUE(pc.HasKey(kForeign + "\\BUS_00&DEV_0C&FUNC_00"));
        EXPECT_TRUE(pc.HasKey(kClass + "Net\\0001"));
        EXPECT_TRUE(pc.HasKey(kClass + "DiskDrive\\0000"));
        EXPECT_TRUE(pc.HasKey(kClass + "DiskDrive\\0001"));
        // The controller's own device keys went.
        EXPECT_FALSE(pc.HasKey(kHklm + "Enum\\PCI\\VEN_1E6B&DEV_6417&SUBSYS_00000000&REV_01"));
    }

    testsupport::TempFolder tmp_{"foreign-keys-test"};
    fs::path dir_;
    sim::Pc pc;
};

TEST_F(ForeignKeys, TheInstallerKeepsThem)
{
    pc.SetAnswers({"yes", "now"});
    sim::RunResult r = pc.Run(host::IdeSetup(), "/D:K6417");
    ASSERT_EQ(r.Lines("dialog").size(), 1u) << r.Transcript();
    ExpectForeignKeysKept();
}

TEST_F(ForeignKeys, TheRemoverKeepsThem)
{
    pc.SetAnswers({"yes", "now"});
    sim::RunResult r = pc.Run(host::IdeRemove(), "/D:K6417");
    ASSERT_EQ(r.Lines("dialog").size(), 1u) << r.Transcript();
    ExpectForeignKeysKept();
}

} // namespace
