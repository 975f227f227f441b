// record_test.cpp - the installed-driver record over small registries:
// device keys, driver keys, the OEM INF, the remover's port-driver gate,
// the driver-name test and the key deletion.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cmdline.h"
#include "record.h"
#include "program.h"
#include "remove.h"
#include "setup.h"
#include "sim.h"
#include "testsupport.h"

namespace {

using testsupport::kHklm;
// Paths here are relative to HKEY_LOCAL_MACHINE; kHklm is prepended only where the simulated
// registry is addressed, because the record's slots hold them without it.
const std::string kClass = testsupport::kClassBranch;
// The function-1 device under the CHILD0000 branch, which FindDriverInf and the remover's gate
// consult.
const std::string kChild0 = testsupport::kChild0Branch + "\\PCI&VEN_1E6B&DEV_6417&BUS_00&DEV_05&FUNC_01";

// Run body on the PC as the given program would, with the K6417 texts.
sim::RunResult InProgram(sim::Pc &pc, const ProgramForm *program, const std::function<void()> &body)
{
    // Each call starts from a zeroed ProgramState, so nothing carries over between invocations on
    // the same PC.
    return pc.Invoke([&] {
        ProgramState = ProgramStateData{};
        ProgramState.Form = program;
        ProgramState.Variant = K6417;
        // Runs after Form and Variant are set, so the K6417 texts of the chosen program are in
        // place for any message box the body shows.
        SelectVariantTexts();
        body();
    });
}

// Collects for chip 1 (the DEV_6417 controller). When result is given, it receives the run, so
// callers can check message boxes and how the run ended.
InstalledDriverRecord Collect(sim::Pc &pc, const ProgramForm *program = &SetupForm,
                              sim::RunResult *result = nullptr)
{
    // Zero-initialised, so a slot the collection does not fill reads as empty with Found 0.
    InstalledDriverRecord record{};
    sim::RunResult r = InProgram(pc, program,
                                 [&] { CollectInstalledDriver(&record, 1); });
    if (result)
        *result = r;
    return record;
}

// ---- FindDeviceKey ----

struct DeviceKeyCase {
    const char *name;
    std::vector<std::string> subkeys; // under Enum\PCI, in enumeration order
    // 0 looks for DEV_6407 and 1 for DEV_6417, as the cases show.
    ChipIndex chip;
    std::string expected;             // DeviceKey, "" for not found
};

const std::vector<DeviceKeyCase> &DeviceKeyCases()
{
    // A match needs the ID followed by '&' or the end of the name, in any letter case, so
    // DEV_64170 fails. A 127-character name is skipped, but a 128-character one ends the
    // enumeration. The stored path is "Enum\PCI\" (9) plus "VEN_1E6B&DEV_6417&" (18) plus the
    // padding. With 100 characters of padding it totals 127 and fits; with 101 it totals 128 and
    // is refused.
    static const std::vector<DeviceKeyCase> cases = {
        {"first of two matches",
         {"VEN_8086&DEV_7111", "VEN_1E6B&DEV_6417&SUBSYS_00000000", "VEN_1E6B&DEV_6417&SUBSYS_11111111"},
         1, "Enum\\PCI\\VEN_1E6B&DEV_6417&SUBSYS_00000000"},
        // Another maker's device is never the chip's, wherever the ID stands.
        {"ID only in another maker's subsystem part",
         {"VEN_10B9&DEV_5229&SUBSYS_64171E6B", "VEN_1E6B&DEV_6417"},
         1, "Enum\\PCI\\VEN_1E6B&DEV_6417"},
        {"another maker's DEV_6417", {"VEN_10EC&DEV_6417&SUBSYS_00000000", "VEN_1E6B&DEV_6417&REV_01"},
         1, "Enum\\PCI\\VEN_1E6B&DEV_6417&REV_01"},
        {"a longer device ID", {"VEN_1E6B&DEV_64170", "VEN_1E6B&DEV_64171&VEN_1E6B&DEV_6417&X"}, 1,
         "Enum\\PCI\\VEN_1E6B&DEV_64171&VEN_1E6B&DEV_6417&X"},
        {"letters in either case", {"ven_1e6b&dev_6417&subsys_00000000"}, 1,
         "Enum\\PCI\\ven_1e6b&dev_6417&subsys_00000000"},
        {"a multifunction child's name", {"PCI&VEN_1E6B&DEV_6417&SUBSYS_00000000&REV_01&FUNC_01"}, 1,
         "Enum\\PCI\\PCI&VEN_1E6B&DEV_6417&SUBSYS_00000000&REV_01&FUNC_01"},
        {"chip 0 looks for 6407", {"VEN_1E6B&DEV_6417", "VEN_1E6B&DEV_6407"}, 0,
         "Enum\\PCI\\VEN_1E6B&DEV_6407"},
        {"no match", {"VEN_8086&DEV_7111"}, 1, ""},
        {"no branch", {}, 1, ""},
        {"128-character name ends the search", {std::string(128, 'A'), "VEN_1E6B&DEV_6417"}, 1, ""},
        {"127-character name is passed over", {std::string(127, 'A'), "VEN_1E6B&DEV_6417"}, 1,
         "Enum\\PCI\\VEN_1E6B&DEV_6417"},
        {"path of 127 characters fits", {"VEN_1E6B&DEV_6417&" + std::string(100, 'B')}, 1,
         "Enum\\PCI\\VEN_1E6B&DEV_6417&" + std::string(100, 'B')},
        {"path of 128 characters is refused", {"VEN_1E6B&DEV_6417&" + std::string(101, 'B')}, 1, ""},
    };
    return cases;
}

void PrintTo(const DeviceKeyCase &c, std::ostream *os) { *os << c.name; }

class DeviceKeyTable : public ::testing::TestWithParam<DeviceKeyCase> {};

TEST_P(DeviceKeyTable, RecordsTheFirstMatchingSubkey)
{
    const DeviceKeyCase &c = GetParam();
    SCOPED_TRACE(c.name);
    sim::Pc pc;
    for (const std::string &name : c.subkeys)
        pc.AddKey(kHklm + "Enum\\PCI\\" + name);

    // Every field starts stale, so the checks show FindDeviceKey rewrites DeviceKey and Found and
    // clears DriverKey, also when nothing matches.
    DeviceSlot slot{"stale", "stale", 1};
    int result = -1;
    InProgram(pc, &SetupForm, [&] { result = FindDeviceKey(&slot, c.chip, "Enum\\PCI"); });

    EXPECT_EQ(std::string(slot.DeviceKey), c.expected);
    EXPECT_EQ(slot.Found, c.expected.empty() ? 0 : 1);
    // The return value mirrors Found.
    EXPECT_EQ(result, slot.Found);
    EXPECT_STREQ(slot.DriverKey, "");
}

INSTANTIATE_TEST_SUITE_P(Record, DeviceKeyTable, ::testing::ValuesIn(DeviceKeyCases()));

// ---- ReadDriverKey ----

struct DriverValueCase {
    const char *name;
    std::optional<sim::Value> driver;
    std::string expected; // DriverKey
};

const std::vector<DriverValueCase> &DriverValueCases()
{
    // Only CLASS\INSTANCE with one backslash is accepted, after trailing blanks are dropped. A
    // value without a NUL is still read, and reading stops at the first NUL. The 87-character
    // value gives the longest composed path accepted; 88 characters push it one past and it is
    // refused.
    static const std::vector<DriverValueCase> cases = {
        {"plain", sim::Sz("hdc\\0001"), kClass + "\\hdc\\0001"},
        {"trailing blanks dropped", sim::Sz("hdc\\0001   "), kClass + "\\hdc\\0001"},
        {"empty", sim::Sz(""), ""},
        {"blanks only", sim::Sz("   "), ""},
        {"missing", std::nullopt, ""},
        {"87 characters", sim::Sz("hdc\\" + std::string(83, 'd')), kClass + "\\hdc\\" + std::string(83, 'd')},
        {"88 characters", sim::Sz("hdc\\" + std::string(84, 'd')), ""},
        // Only CLASS\INSTANCE names a driver key; anything else would name a
        // whole class, or the class branch itself.
        {"a whole class", sim::Sz("hdc"), ""},
        {"another whole class", sim::Sz("DiskDrive"), ""},
        {"no instance", sim::Sz("hdc\\"), ""},
        {"no class", sim::Sz("\\0001"), ""},
        {"two levels", sim::Sz("hdc\\0001\\Sub"), ""},
        {"two backslashes", sim::Sz("hdc\\\\0001"), ""},
        {"longer than the buffer", sim::Sz(std::string(200, 'd')), ""},
        {"no terminating NUL", sim::Binary("hdc\\0002"), kClass + "\\hdc\\0002"},
        {"ends at the first NUL", sim::Binary(std::string("hdc\\0003\0tail", 13)),
         kClass + "\\hdc\\0003"},
    };
    return cases;
}

void PrintTo(const DriverValueCase &c, std::ostream *os) { *os << c.name; }

class DriverValueTable : public ::testing::TestWithParam<DriverValueCase> {};

TEST_P(DriverValueTable, ComposesTheDriverKey)
{
    const DriverValueCase &c = GetParam();
    SCOPED_TRACE(c.name);
    sim::Pc pc;
    pc.AddKey(kHklm + kChild0);
    if (c.driver)
        pc.SetValue(kHklm + kChild0, "Driver", *c.driver);

    // DriverKey starts stale, so the refused cases show it cleared rather than left.
    DeviceSlot slot{"", "stale", 1};
    int result = -1;
    InProgram(pc, &SetupForm, [&] {
        result = ReadDriverKey(&slot, kChild0.c_str());
    });

    EXPECT_EQ(std::string(slot.DriverKey), c.expected);
    EXPECT_EQ(result, c.expected.empty() ? 0 : 1);
    // Every accepted path leaves room for its NUL in a 128-byte buffer.
    if (!c.expected.empty())
        EXPECT_LE(c.expected.size(), 127u);
}

INSTANTIATE_TEST_SUITE_P(Record, DriverValueTable, ::testing::ValuesIn(DriverValueCases()));

// ---- CollectInstalledDriver: the three slots ----

const char kThreeSlots[] =
    "REGEDIT4\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_1E6B&DEV_6417&SUBSYS_00000000&REV_01\\BUS_00&DEV_05&FUNC_01]\r\n"
    "\"Driver\"=\"hdc\\\\0001\"\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_1E6B&DEV_6417&SUBSYS_00000000&REV_01\\BUS_00&DEV_05&FUNC_02]\r\n"
    "\"Driver\"=\"hdc\\\\0009\"\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\Enum\\MF\\CHILD0000\\PCI&VEN_1E6B&DEV_6417&BUS_00&DEV_05&FUNC_01]\r\n"
    "\"Driver\"=\"hdc\\\\0002\"\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\Enum\\MF\\CHILD0001\\PCI&VEN_1E6B&DEV_6417&BUS_00&DEV_05&FUNC_01]\r\n"
    "\"Driver\"=\"hdc\\\\0003\"\r\n\r\n";

// Slot 0 is the Enum\PCI device, slot 1 is CHILD0000 and slot 2 is CHILD0001. Only the device's
// first instance (FUNC_01, hdc\0001) gives the driver key; FUNC_02's hdc\0009 is never recorded.
TEST(Record, FillsEachSlotFromItsBranch)
{
    sim::Pc pc;
    pc.LoadRegistry(kThreeSlots);

    InstalledDriverRecord r = Collect(pc);

    EXPECT_STREQ(r.Slots[0].DeviceKey, "Enum\\PCI\\VEN_1E6B&DEV_6417&SUBSYS_00000000&REV_01");
    EXPECT_EQ(std::string(r.Slots[0].DriverKey), kClass + "\\hdc\\0001"); // first instance only
    EXPECT_EQ(std::string(r.Slots[1].DeviceKey), kChild0);
    EXPECT_EQ(std::string(r.Slots[1].DriverKey), kClass + "\\hdc\\0002");
    EXPECT_STREQ(r.Slots[2].DeviceKey,
                 "Enum\\MF\\CHILD0001\\PCI&VEN_1E6B&DEV_6417&BUS_00&DEV_05&FUNC_01");
    EXPECT_EQ(std::string(r.Slots[2].DriverKey), kClass + "\\hdc\\0003");
    for (const DeviceSlot &s : r.Slots)
        EXPECT_EQ(s.Found, 1);
}

// A device key with no instance subkey is still found but has no driver key. CHILD0001 holds only
// another vendor's device, and without a CHILD0000 driver no OEM INF is looked up.
TEST(Record, PciDeviceWithoutInstanceKeepsFoundWithoutDriverKey)
{
    sim::Pc pc;
    pc.AddKey(kHklm + "Enum\\PCI\\VEN_1E6B&DEV_6417&SUBSYS_00000000&REV_01");
    pc.AddKey(kHklm + "Enum\\MF\\CHILD0001\\VEN_8086&DEV_7111");

    InstalledDriverRecord r = Collect(pc);

    EXPECT_EQ(r.Slots[0].Found, 1);
    EXPECT_STREQ(r.Slots[0].DriverKey, "");
    for (int i = 1; i < 3; i++) {
        EXPECT_EQ(r.Slots[i].Found, 0);
        EXPECT_STREQ(r.Slots[i].DeviceKey, "");
        EXPECT_STREQ(r.Slots[i].DriverKey, "");
    }
    EXPECT_STREQ(r.InfFile, "");
}

// ---- FindDriverInf: where the OEM INF is ----

struct InfCase {
    const char *name;
    std::optional<sim::Value> infPath;
    std::vector<std::string> files;
    std::string expected; // InfFile
    bool child = true;    // a CHILD0000 device points at the driver key
    std::optional<std::string> remover = std::nullopt; // InfFile in the remover, when it differs
};

const std::vector<InfCase> &InfCases()
{
    // The INF folder is tried before inf\other. The result is composed from a lowercase folder
    // name plus the value as written, not the file's own spelling. MSHDC.INF and any value with a
    // backslash, colon or slash are refused. "C:\WINDOWS\inf\" is 15 characters, so 15 + 108 + 4 =
    // 127 fits and 109 gives 128, refused. The installer reads InfPath into 128 bytes, so the
    // 200-byte value reaches only the remover.
    static const std::vector<InfCase> cases = {
        {"in inf", sim::Sz("oem3.inf"), {"C:\\WINDOWS\\INF\\OEM3.INF"}, "C:\\WINDOWS\\inf\\oem3.inf"},
        {"in inf\\other", sim::Sz("oem3.inf"), {"C:\\WINDOWS\\INF\\OTHER\\OEM3.INF"},
         "C:\\WINDOWS\\inf\\other\\oem3.inf"},
        {"in both: inf wins", sim::Sz("oem3.inf"),
         {"C:\\WINDOWS\\INF\\OTHER\\OEM3.INF", "C:\\WINDOWS\\INF\\OEM3.INF"},
         "C:\\WINDOWS\\inf\\oem3.inf"},
        {"in neither", sim::Sz("oem3.inf"), {"C:\\WINDOWS\\OEM3.INF"}, ""},
        {"value missing", std::nullopt, {"C:\\WINDOWS\\INF\\OEM3.INF"}, ""},
        {"Windows' own class INF", sim::Sz("MSHDC.INF"), {"C:\\WINDOWS\\INF\\MSHDC.INF"}, ""},
        {"path-like: folder", sim::Sz("other\\oem3.inf"), {"C:\\WINDOWS\\INF\\OTHER\\OEM3.INF"}, ""},
        {"path-like: drive", sim::Sz("C:oem3.inf"), {"C:\\WINDOWS\\INF\\OEM3.INF"}, ""},
        {"path-like: slash", sim::Sz("../oem3.inf"), {"C:\\OEM3.INF"}, ""},
        {"no terminating NUL", sim::Binary("oem3.inf"), {"C:\\WINDOWS\\INF\\OEM3.INF"},
         "C:\\WINDOWS\\inf\\oem3.inf"},
        {"127 characters fit", sim::Sz(std::string(108, 'n') + ".inf"),
         {"C:\\WINDOWS\\INF\\" + std::string(108, 'n') + ".inf"},
         "C:\\WINDOWS\\inf\\" + std::string(108, 'n') + ".inf"},
        {"128 characters are refused", sim::Sz(std::string(109, 'n') + ".inf"),
         {"C:\\WINDOWS\\INF\\" + std::string(109, 'n') + ".inf"}, ""},
        {"no CHILD0000 device", sim::Sz("oem3.inf"), {"C:\\WINDOWS\\INF\\OEM3.INF"}, "", false},
        {"200 bytes: only the remover reads them",
         sim::Binary(std::string("oem3.inf\0", 9) + std::string(191, ' ')),
         {"C:\\WINDOWS\\INF\\OEM3.INF"}, "", true, "C:\\WINDOWS\\inf\\oem3.inf"},
    };
    return cases;
}

void PrintTo(const InfCase &c, std::ostream *os) { *os << c.name; }

class InfTable : public ::testing::TestWithParam<InfCase> {};

TEST_P(InfTable, FindsTheOemInfOfTheChild0000Driver)
{
    const InfCase &c = GetParam();
    SCOPED_TRACE(c.name);
    // Each program runs on its own fresh PC, because the remover's gate may end the run.
    for (const ProgramForm *program : {&SetupForm, &RemoveForm}) {
        sim::Pc pc;
        // Slot 0 points at the same driver key: only CHILD0000 is consulted.
        pc.SetValue(kHklm + "Enum\\PCI\\VEN_1E6B&DEV_6417\\BUS_00&DEV_05&FUNC_01", "Driver",
                    sim::Sz("hdc\\0002"));
        if (c.child)
            pc.SetValue(kHklm + kChild0, "Driver", sim::Sz("hdc\\0002"));
        // An accepted port driver lets the remover pass its gate and reach the INF lookup.
        pc.SetValue(kHklm + kClass + "\\hdc\\0002", "PortDriver", sim::Sz("k6417.mpd"));
        if (c.infPath)
            pc.SetValue(kHklm + kClass + "\\hdc\\0002", "InfPath", *c.infPath);
        for (const std::string &f : c.files)
            pc.AddFile(f, "[Version]\r\n");

        InstalledDriverRecord r = Collect(pc, program);
        // Falls back to the shared expectation unless the case gives the remover its own.
        const std::string expected =
            program == &RemoveForm && c.remover ? *c.remover : c.expected;
        EXPECT_EQ(std::string(r.InfFile), expected) << "program " << program;
    }
}

INSTANTIATE_TEST_SUITE_P(Record, InfTable, ::testing::ValuesIn(InfCases()));

// ---- the remover's port-driver gate ----

struct GateCase {
    const char *name;
    const ProgramForm *program;
    std::optional<sim::Value> portDriver;
    bool child;
    bool ends;
};

const std::vector<GateCase> &GateCases()
{
    // The remover accepts k6417.mpd, k6407.mpd or kqide.mpd in any case, read up to the first NUL
    // even in 200 bytes. A missing or other driver ends it. Without a CHILD0000 device there is no
    // driver key to check, and the installer has no gate.
    static const std::vector<GateCase> cases = {
        {"ours", &RemoveForm, sim::Sz("k6417.mpd"), true, false},
        {"ours in capitals", &RemoveForm, sim::Sz("K6417.MPD"), true, false},
        {"the other chip's", &RemoveForm, sim::Sz("k6407.mpd"), true, false},
        {"the OEM edition's", &RemoveForm, sim::Sz("kqide.mpd"), true, false},
        {"ours, in 200 bytes", &RemoveForm,
         sim::Binary(std::string("k6417.mpd\0", 10) + std::string(190, ' ')), true, false},
        {"missing", &RemoveForm, std::nullopt, true, true},
        {"another driver", &RemoveForm, sim::Sz("esdi.mpd"), true, true},
        {"no CHILD0000 device: no gate", &RemoveForm, std::nullopt, false, false},
        {"the installer has no gate", &SetupForm, sim::Sz("esdi.mpd"), true, false},
    };
    return cases;
}

void PrintTo(const GateCase &c, std::ostream *os) { *os << c.name; }

class GateTable : public ::testing::TestWithParam<GateCase> {};

TEST_P(GateTable, EndsTheRemoverOnlyForAForeignPortDriver)
{
    const GateCase &c = GetParam();
    SCOPED_TRACE(c.name);
    sim::Pc pc;
    const std::string driverKey = kHklm + kClass + "\\hdc\\0002";
    if (c.child)
        pc.SetValue(kHklm + kChild0, "Driver", sim::Sz("hdc\\0002"));
    pc.SetValue(driverKey, "InfPath", sim::Sz("oem3.inf"));
    if (c.portDriver)
        pc.SetValue(driverKey, "PortDriver", *c.portDriver);
    pc.AddFile("C:\\WINDOWS\\INF\\OEM3.INF", "[Version]\r\n");

    sim::RunResult result;
    InstalledDriverRecord r = Collect(pc, c.program, &result);

    std::vector<std::string> boxes = result.Lines("message-box");
    if (c.ends) {
        // The remover ends itself inside the collection through ExitProcess with code 0, after one
        // error box, rather than returning.
        EXPECT_TRUE(result.exitedViaExitProcess);
        EXPECT_EQ(result.exitCode, 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("caption=\"Setup Error!\""), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("text=\"There is no ORV IDE driver to remove!\""),
                  std::string::npos)
            << boxes[0];
    } else {
        EXPECT_FALSE(result.exitedViaExitProcess);
        EXPECT_TRUE(boxes.empty());
        // The OEM INF is found only when CHILD0000 points at the driver key.
        EXPECT_STREQ(r.InfFile, c.child ? "C:\\WINDOWS\\inf\\oem3.inf" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Record, GateTable, ::testing::ValuesIn(GateCases()));

// ---- InfNamesDriver ----

struct NamesCase {
    const char *name;
    std::optional<std::string> content;
    int expected;
};

const std::vector<NamesCase> &NamesCases()
{
    // The match is case-sensitive and only for the chip's own file. The file is searched piece by
    // piece: the name starting at character 250 straddles a piece boundary and is missed, while
    // starting at 255 it lies wholly in the second piece.
    static const std::vector<NamesCase> cases = {
        {"names the driver", "[Files]\r\nk6417.mpd,,,\r\n", 1},
        {"only in capitals", "[Files]\r\nK6417.mpd\r\n", 0},
        {"only the other chip's", "[Files]\r\nk6407.mpd\r\n", 0},
        {"missing file", std::nullopt, 0},
        {"split across two pieces", std::string(250, 'x') + "k6417.mpd\r\n", 0},
        {"whole in the second piece", std::string(255, 'x') + "k6417.mpd\r\n", 1},
    };
    return cases;
}

void PrintTo(const NamesCase &c, std::ostream *os) { *os << c.name; }

class NamesTable : public ::testing::TestWithParam<NamesCase> {};

TEST_P(NamesTable, LooksForTheChipsDriverFile)
{
    const NamesCase &c = GetParam();
    SCOPED_TRACE(c.name);
    sim::Pc pc;
    if (c.content)
        pc.AddFile("C:\\WINDOWS\\INF\\OEM3.INF", *c.content);

    int named = -1;
    // The second argument is the chip index, 1 for K6417.
    InProgram(pc, &SetupForm, [&] { named = InfNamesDriver("C:\\WINDOWS\\INF\\OEM3.INF", 1); });
    EXPECT_EQ(named, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Record, NamesTable, ::testing::ValuesIn(NamesCases()));

// ---- DeleteDeviceKeys ----

TEST(Record, DeletesFoundDeviceKeysWithTheirDriverKeys)
{
    sim::Pc pc;
    pc.LoadRegistry(kThreeSlots);
    // A subkey under hdc\0001 checks that a driver key is deleted with everything beneath it.
    pc.AddKey(kHklm + kClass + "\\hdc\\0001\\Sub");
    pc.AddKey(kHklm + kClass + "\\hdc\\0009");
    pc.AddKey(kHklm + kClass + "\\hdc\\0002");
    pc.AddKey(kHklm + kClass + "\\hdc\\0003");
    // Another vendor's device, which must survive the deletion.
    pc.AddKey(kHklm + "Enum\\PCI\\VEN_8086&DEV_7111");

    InProgram(pc, &SetupForm, [&] {
        InstalledDriverRecord r;
        CollectInstalledDriver(&r, 1);
        DeleteDeviceKeys(&r);
    });

    // The slot 0 device key goes as a whole, its FUNC_02 instance included.
    EXPECT_FALSE(pc.HasKey(kHklm + "Enum\\PCI\\VEN_1E6B&DEV_6417&SUBSYS_00000000&REV_01"));
    EXPECT_FALSE(pc.HasKey(kHklm + kChild0));
    EXPECT_FALSE(pc.HasKey(kHklm + "Enum\\MF\\CHILD0001\\PCI&VEN_1E6B&DEV_6417&BUS_00&DEV_05&FUNC_01"));
    EXPECT_FALSE(pc.HasKey(kHklm + kClass + "\\hdc\\0001"));
    EXPECT_FALSE(pc.HasKey(kHklm + kClass + "\\hdc\\0002"));
    EXPECT_FALSE(pc.HasKey(kHklm + kClass + "\\hdc\\0003"));
    // Only the first instance's driver key was recorded; the rest stays.
    EXPECT_TRUE(pc.HasKey(kHklm + kClass + "\\hdc\\0009"));
    EXPECT_TRUE(pc.HasKey(kHklm + "Enum\\PCI\\VEN_8086&DEV_7111"));
}

} // namespace
