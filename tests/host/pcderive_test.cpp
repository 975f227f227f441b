// pcderive_test.cpp - what idepc import reads out of a PC's registry export:
// the PCI functions under Enum\PCI, the Windows version and folders, and
// the notes for what the export leaves open.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "pcderive.h"
#include "testsupport.h"

namespace {

using host::DerivedPc;
using host::GivenSettings;

// The export header as the tests write it: REGEDIT4, then a blank line, with CRLF line ends.
const std::string kHeader = "REGEDIT4\r\n\r\n";
// The Enum\PCI key itself, with no values. When it is absent the note is different (see the test
// without it).
const std::string kPci = "[HKEY_LOCAL_MACHINE\\Enum\\PCI]\r\n\r\n";
// Only the section line. The values and the blank line that ends the section are added by Windows.
const std::string kCurrentVersion = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\r\n";

// A device key and one instance key below Enum\PCI, as sections.
std::string Function(const std::string &device, const std::string &instance)
{
    // Builds a device key with no values, then its instance key with a Class value. For example,
    // Function("VEN_1D4E&DEV_0100", "BUS_00&DEV_00&FUNC_00") gives the sections
    // ...\PCI\VEN_1D4E&DEV_0100 and ...\PCI\VEN_1D4E&DEV_0100\BUS_00&DEV_00&FUNC_00.
    const std::string key = "[HKEY_LOCAL_MACHINE\\Enum\\PCI\\" + device;
    return key + "]\r\n\r\n" + key + "\\" + instance + "]\r\n\"Class\"=\"System\"\r\n\r\n";
}

// The CurrentVersion key with the values that tell the folder and version.
std::string Windows(const std::string &root, const std::string &number)
{
    // The root comes already escaped as a .reg string. "C:\\\\WINDOWS" in this source is
    // C:\\WINDOWS in the text, which the export reads as C:\WINDOWS.
    return kCurrentVersion + "\"SystemRoot\"=\"" + root + "\"\r\n\"VersionNumber\"=\"" + number + "\"\r\n\r\n";
}

const std::string kWin98 = Windows("C:\\\\WINDOWS", "4.10.1998");

// Reads the text as an export. By default nothing is given on the command line.
DerivedPc Derive(const std::string &text, const GivenSettings &given = {})
{
    std::istringstream in(text);
    return host::DerivePc(in, given);
}

// Keeps the order of pc.pci. The cases expect it sorted by bus, device and function, not in key
// order.
std::vector<std::string> PciLines(const DerivedPc &pc)
{
    std::vector<std::string> lines;
    for (const host::PciFunction &f : pc.pci)
        lines.push_back(host::PciLine(f));
    return lines;
}

// Each note holds its expected part, in order, and there are no others.
void ExpectNotes(const DerivedPc &pc, const std::vector<std::string> &parts, const std::string &what)
{
    // The count is asserted first so the loop never indexes past the notes. Each note only has to
    // contain its part.
    ASSERT_EQ(pc.notes.size(), parts.size()) << what << ": " << ::testing::PrintToString(pc.notes);
    for (size_t i = 0; i < parts.size(); i++)
        EXPECT_NE(pc.notes[i].find(parts[i]), std::string::npos) << what << ": " << pc.notes[i];
}

// Expected whenever the system folder is not given and the version is Windows 95 or 98.
const char kSystemNote[] = "system: C:\\WINDOWS\\SYSTEM taken, where Windows 95/98 keep it";

struct PciCase {
    const char *what;
    std::string pciKeys; // sections after the Enum\PCI key
    std::vector<std::string> pci;
    std::vector<std::string> notes; // after the system folder's
};

// Device numbers run to 0x1f and functions to 7, so DEV_20 and FUNC_08 are left out, and so are
// missing or extra name parts. Each left-out key gets its own note. The hex digits may be upper or
// lower case, SUBSYS and REV may be missing, and one digit for FUNC is enough. A slot named twice
// takes the later key, with a note. When both keys give the same vendor:device line there is
// nothing to note. A "[-...]" section removes the device key and its instances, and deeper keys
// are ignored.
const PciCase kPciCases[] = {
    {"one function per device", Function("VEN_1D4E&DEV_0100&SUBSYS_00000000&REV_02", "BUS_00&DEV_00&FUNC_00") +
                                    Function("VEN_1F0C&DEV_0200&SUBSYS_00000000&REV_00", "BUS_01&DEV_00&FUNC_00"),
     {"00:00.0 = 1d4e:0100", "01:00.0 = 1f0c:0200"}, {}},
    {"two functions of one device, from two device keys",
     Function("VEN_1E6B&DEV_6417&SUBSYS_00000000&REV_01", "BUS_00&DEV_07&FUNC_01") +
         Function("VEN_1E6B&DEV_3C91&SUBSYS_00000000&REV_02", "BUS_00&DEV_07&FUNC_00"),
     {"00:07.0 = 1e6b:3c91", "00:07.1 = 1e6b:6417"}, {}},
    {"two functions under one device key",
     Function("VEN_1E6B&DEV_3C93&SUBSYS_00000000&REV_01", "BUS_00&DEV_07&FUNC_02") +
         "[HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_1E6B&DEV_3C93&SUBSYS_00000000&REV_01\\BUS_00&DEV_07&FUNC_03]\r\n\r\n",
     {"00:07.2 = 1e6b:3c93", "00:07.3 = 1e6b:3c93"}, {}},
    {"hex digits in either case",
     Function("ven_1e6b&dev_3c91&subsys_00000000&rev_02", "bus_00&dev_0a&func_00") +
         Function("VEN_1E6b&DEV_3C9F", "Bus_0A&Dev_1F&Func_07") + Function("VEN_1F0C&DEV_020A", "BUS_00&DEV_0B&FUNC_0"),
     {"00:0a.0 = 1e6b:3c91", "00:0b.0 = 1f0c:020a", "0a:1f.7 = 1e6b:3c9f"}, {}},
    {"instance keys not named BUS_xx&DEV_xx&FUNC_xx",
     Function("VEN_1D4E&DEV_0100", "0000") + Function("VEN_1D4E&DEV_0101", "BUS_00&DEV_07") +
         Function("VEN_1D4E&DEV_0102", "BUS_00&DEV_20&FUNC_00") + Function("VEN_1D4E&DEV_0103", "BUS_00&DEV_07&FUNC_08") +
         Function("VEN_1D4E&DEV_0104", "BUS_00&DEV_07&FUNC_00&X") + Function("VEN_1D4E&DEV_0105", "BUS_00&DEV_09&FUNC_00"),
     {"00:09.0 = 1d4e:0105"},
     {"left out HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_1D4E&DEV_0100\\0000: an instance key not named",
      "VEN_1D4E&DEV_0101\\BUS_00&DEV_07:", "VEN_1D4E&DEV_0102\\BUS_00&DEV_20&FUNC_00:",
      "VEN_1D4E&DEV_0103\\BUS_00&DEV_07&FUNC_08:", "VEN_1D4E&DEV_0104\\BUS_00&DEV_07&FUNC_00&X:"}},
    {"device keys not named VEN_xxxx&DEV_xxxx",
     Function("VEN_1D4E", "BUS_00&DEV_01&FUNC_00") + Function("VEN_1D4E&DEV_12345", "BUS_00&DEV_02&FUNC_00") +
         Function("PCI_BRIDGE", "BUS_00&DEV_03&FUNC_00") + Function("VEN_1D4E&DEV_0100", "BUS_00&DEV_04&FUNC_00"),
     {"00:04.0 = 1d4e:0100"},
     {"left out HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_1D4E: its name does not start VEN_xxxx&DEV_xxxx",
      "\\Enum\\PCI\\VEN_1D4E&DEV_12345:", "\\Enum\\PCI\\PCI_BRIDGE:"}},
    {"two device keys naming one slot: the later taken",
     Function("VEN_1A2C&DEV_8029&SUBSYS_00000000&REV_00", "BUS_00&DEV_0B&FUNC_00") +
         Function("VEN_1D4E&DEV_2000&SUBSYS_00000000&REV_10", "BUS_00&DEV_0B&FUNC_00"),
     {"00:0b.0 = 1d4e:2000"},
     {"pci: 00:0b.0 is named by two device keys under HKEY_LOCAL_MACHINE\\Enum\\PCI, "
      "VEN_1A2C&DEV_8029&SUBSYS_00000000&REV_00 and later VEN_1D4E&DEV_2000&SUBSYS_00000000&REV_10; the later taken"}},
    {"one card under two revisions in one slot: nothing to choose",
     Function("VEN_1F0C&DEV_0200&SUBSYS_00000000&REV_00", "BUS_01&DEV_00&FUNC_00") +
         Function("VEN_1F0C&DEV_0200&SUBSYS_00000000&REV_01", "BUS_01&DEV_00&FUNC_00"),
     {"01:00.0 = 1f0c:0200"}, {}},
    {"keys deeper than an instance key and a deleted one",
     Function("VEN_1D4E&DEV_0100", "BUS_00&DEV_00&FUNC_00") +
         "[HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_1D4E&DEV_0100\\BUS_00&DEV_00&FUNC_00\\LogConfig]\r\n\r\n" +
         Function("VEN_1D4E&DEV_0200", "BUS_00&DEV_05&FUNC_00") +
         "[-HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_1D4E&DEV_0200]\r\n\r\n",
     {"00:00.0 = 1d4e:0100"}, {}},
    {"Enum\\PCI in other case",
     "[HKEY_LOCAL_MACHINE\\ENUM\\pci\\VEN_1D4E&DEV_0100]\r\n\r\n"
     "[HKEY_LOCAL_MACHINE\\ENUM\\pci\\VEN_1D4E&DEV_0100\\BUS_00&DEV_00&FUNC_00]\r\n\r\n",
     {"00:00.0 = 1d4e:0100"}, {}},
    {"Enum\\PCI with device keys only", "[HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_1D4E&DEV_0100]\r\n\r\n", {},
     {"pci: no PCI function could be read from HKEY_LOCAL_MACHINE\\Enum\\PCI, so [pci] is empty"}},
};

TEST(DerivePc, PciFunctionsComeFromTheInstanceKeysUnderEnumPci)
{
    for (const PciCase &c : kPciCases) {
        // Every case sits after a Windows 98 CurrentVersion, so the only note about settings is
        // the system note.
        DerivedPc pc = Derive(kHeader + kWin98 + kPci + c.pciKeys);
        EXPECT_EQ(PciLines(pc), c.pci) << c.what;
        // The system note comes before any pci note, since ExpectNotes checks the order.
        std::vector<std::string> notes{kSystemNote};
        notes.insert(notes.end(), c.notes.begin(), c.notes.end());
        ExpectNotes(pc, notes, c.what);
    }
}

TEST(DerivePc, AnExportWithoutEnumPciLeavesThePciTableEmptyAndSaysSo)
{
    // With no Enum\PCI key at all, the note differs from the one for an Enum\PCI that yields no
    // function.
    DerivedPc pc = Derive(kHeader + kWin98 + "[HKEY_LOCAL_MACHINE\\Enum\\Root]\r\n\r\n");
    EXPECT_TRUE(pc.pci.empty());
    ExpectNotes(pc, {kSystemNote, "pci: the export has no HKEY_LOCAL_MACHINE\\Enum\\PCI, so [pci] is empty and the "
                                  "probe finds no controller"},
                "no Enum\\PCI");
}

struct SettingsCase {
    const char *what;
    std::string currentVersion; // the CurrentVersion section, or nothing
    GivenSettings given;
    const char *version, *windows, *system;
    std::vector<std::string> notes;
};

// Version numbers 4.00 and 4.03 give win95, and 4.10 gives win98. 4.90 and other numbers give
// win98 with a version note, and with no VersionNumber the Version name is read. SystemRoot loses
// any trailing backslash and gets an upper-case drive. Settings given on the command line draw no
// note. Given nt with no system folder gives SYSTEM32. Keys and value names match in any case, and
// a hex value continued with a backslash is skipped whole. Only HKEY_LOCAL_MACHINE's own
// CurrentVersion key counts, not a subkey or another hive's.
const SettingsCase kSettingsCases[] = {
    {"Windows 98", Windows("C:\\\\WINDOWS", "4.10.1998"), {}, "win98", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM",
     {kSystemNote}},
    {"Windows 98 SE elsewhere, a trailing backslash", Windows("d:\\\\WIN98\\\\", "4.10.2222"), {}, "win98",
     "D:\\WIN98", "D:\\WIN98\\SYSTEM", {"system: D:\\WIN98\\SYSTEM taken"}},
    {"Windows 95", Windows("C:\\\\WINDOWS", "4.00.950"), {}, "win95", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM",
     {kSystemNote}},
    {"Windows 95 OSR 2.5", Windows("C:\\\\WINDOWS", "4.03.1214"), {}, "win95", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM",
     {kSystemNote}},
    {"Windows Me", Windows("C:\\\\WINDOWS", "4.90.3000"), {}, "win98", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM",
     {"version: VersionNumber 4.90.3000 is Windows Me; taken as win98", kSystemNote}},
    {"a version of something else", Windows("C:\\\\WINDOWS", "5.0"), {}, "win98", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM",
     {"version: VersionNumber \"5.0\" is neither Windows 95", kSystemNote}},
    {"only the version's name", kCurrentVersion + "\"SystemRoot\"=\"C:\\\\WIN95\"\r\n\"Version\"=\"Windows 95\"\r\n\r\n",
     {}, "win95", "C:\\WIN95", "C:\\WIN95\\SYSTEM", {"system: C:\\WIN95\\SYSTEM taken"}},
    {"folders and version missing from the export", "", {}, "win98", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM",
     {"version: win98 taken; the export records no VersionNumber in "
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion (--version",
      "windows: C:\\WINDOWS taken; the export records no SystemRoot in "
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion (--windows PATH to set it)",
      kSystemNote}},
    {"a SystemRoot that is not a full path", Windows("WINDOWS", "4.10.1998"), {}, "win98", "C:\\WINDOWS",
     "C:\\WINDOWS\\SYSTEM", {"windows: SystemRoot \"WINDOWS\" is not a full folder path; C:\\WINDOWS taken", kSystemNote}},
    {"given on the command line: no notes", Windows("C:\\\\WINDOWS", "4.10.1998"),
     {std::string("win95"), std::string("E:\\W95\\"), std::string("E:\\W95\\SYS")}, "win95", "E:\\W95", "E:\\W95\\SYS",
     {}},
    {"NT given: its system folder", "", {std::string("nt"), std::string("C:\\WINNT"), std::nullopt}, "nt", "C:\\WINNT",
     "C:\\WINNT\\SYSTEM32", {"system: C:\\WINNT\\SYSTEM32 taken, where Windows NT keeps it"}},
    {"the key and its values in other case, a long hex value first",
     "[HKEY_LOCAL_MACHINE\\Software\\microsoft\\WINDOWS\\currentversion]\r\n"
     "\"FirstInstallDateTime\"=hex:a1,2c,5a,27,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,\\\r\n"
     "  5c,00,00\r\n\"systemroot\"=\"C:\\\\WINDOWS\"\r\n\"VERSIONNUMBER\"=\"4.10.2222\"\r\n\r\n",
     {}, "win98", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM", {kSystemNote}},
    {"values of other keys of that name are not taken",
     "[HKEY_USERS\\.DEFAULT\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\r\n\"SystemRoot\"=\"E:\\\\X\"\r\n\r\n"
     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup]\r\n\"SystemRoot\"=\"E:\\\\Y\"\r\n\r\n" +
         kWin98,
     {}, "win98", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM", {kSystemNote}},
};

TEST(DerivePc, VersionAndFoldersComeFromCurrentVersionOrTheCommandLine)
{
    // One readable PCI function keeps pci notes out, so each case's notes are only about the
    // settings.
    const std::string pci = kPci + Function("VEN_1D4E&DEV_0100", "BUS_00&DEV_00&FUNC_00");
    for (const SettingsCase &c : kSettingsCases) {
        // An empty currentVersion leaves the key out of the export altogether.
        DerivedPc pc = Derive(kHeader + c.currentVersion + pci, c.given);
        EXPECT_EQ(pc.version.value, c.version) << c.what;
        EXPECT_EQ(pc.windows.value, c.windows) << c.what;
        EXPECT_EQ(pc.system.value, c.system) << c.what;
        ExpectNotes(pc, c.notes, c.what);
    }
}

// The same text with LF line ends, or with its REGEDIT4 line lost, tells
// the same.
TEST(DerivePc, LineEndsAndAMissingHeaderChangeNothingButTheNote)
{
    const std::string text = kHeader + kWin98 + kPci +
                             Function("VEN_1E6B&DEV_3C91&SUBSYS_00000000&REV_02", "BUS_00&DEV_07&FUNC_00") +
                             "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\Class\\hdc\\0001]\r\n"
                             "\"InfPath\"=\"OrvanicORVHDD.INF\"\r\n\r\n";
    // Drops every '\r', making the LF-only copy of the same export.
    std::string lf;
    for (char c : text)
        if (c != '\r')
            lf += c;
    DerivedPc crlf = Derive(text), unix = Derive(lf), headless = Derive(text.substr(kHeader.size()));

    // The shape counts lines and CRLF-ended lines. Every line of the original ends in CRLF.
    EXPECT_EQ(crlf.shape.crlfLines, crlf.shape.lines);
    EXPECT_EQ(unix.shape.crlfLines, 0u);
    EXPECT_FALSE(headless.shape.header);
    for (const DerivedPc *pc : {&unix, &headless}) {
        EXPECT_EQ(PciLines(*pc), PciLines(crlf));
        EXPECT_EQ(pc->version.value, "win98");
        EXPECT_EQ(pc->windows.value, "C:\\WINDOWS");
        EXPECT_EQ(pc->hdcInfPaths, crlf.hdcInfPaths);
    }
    ASSERT_EQ(crlf.hdcInfPaths.size(), 1u);
    EXPECT_EQ(crlf.hdcInfPaths[0].first, "System\\CurrentControlSet\\Services\\Class\\hdc\\0001");
    EXPECT_EQ(crlf.hdcInfPaths[0].second, "OrvanicORVHDD.INF");
    // LF line ends alone draw no note, but a missing REGEDIT4 line does, and it comes first.
    ExpectNotes(unix, {kSystemNote}, "LF only");
    ExpectNotes(headless, {"registry: the export has no REGEDIT4 line", kSystemNote}, "no REGEDIT4 line");
}

// A line that the scan's blocks cut in two is read whole, wherever the cut.
TEST(DerivePc, ALineAcrossTheScansBlocksIsReadWhole)
{
    const std::string tail = kWin98 + kPci + Function("VEN_1E6B&DEV_3C91", "BUS_00&DEV_07&FUNC_00");
    // The tail starts at offset `before`, so the block boundary falls inside the CurrentVersion
    // section line, just after it, 20 bytes into the SystemRoot line, or one byte into the section
    // line. At kScanBlock + 3 the boundary falls inside the filler instead.
    for (size_t before : {host::kScanBlock - kCurrentVersion.size() - 20, host::kScanBlock - kCurrentVersion.size(),
                          host::kScanBlock - 30, host::kScanBlock - 1, host::kScanBlock + 3}) {
        std::string text = kHeader + "[HKEY_LOCAL_MACHINE\\Filler]\r\n";
        // Each padding line is 38 bytes, and the loop stops once fewer than 80 bytes would remain.
        while (text.size() + 80 < before)
            text += "\"Padding\"=\"" + std::string(24, 'x') + "\"\r\n";
        // The last filler line has 10 bytes of quotes, '=' and line ends, and y's for the rest, so
        // the text before the tail is exactly `before` bytes, as the next line checks.
        text += "\"P\"=\"" + std::string(before - text.size() - 10, 'y') + "\"\r\n\r\n";
        ASSERT_EQ(text.size(), before);
        DerivedPc pc = Derive(text + tail);
        EXPECT_EQ(pc.windows.value, "C:\\WINDOWS") << before;
        // The source names both the value read and its text, so this shows the version line was
        // read whole.
        EXPECT_EQ(pc.version.source, "VersionNumber 4.10.1998") << before;
        EXPECT_EQ(PciLines(pc), std::vector<std::string>{"00:07.0 = 1e6b:3c91"}) << before;
    }
}

TEST(DerivePc, WhatIsNotAWindows9xExportIsRefused)
{
    struct Row {
        const char *what;
        std::string text;
        GivenSettings given;
        const char *message;
    };
    const std::string fine = kHeader + kWin98;
    // FF FE is the UTF-16 little-endian byte order mark. Text that has no key section, even after
    // a proper header, is refused. Given settings are checked too: the version must be a known
    // name, a Windows folder needs a drive, and a system folder may not hold ';'.
    const Row rows[] = {
        {"a Unicode export", std::string("\xFF\xFE", 2) + "W\0i\0n\0", {}, "in Unicode"},
        {"a later regedit's header", "Windows Registry Editor Version 5.00\r\n\r\n" + kWin98, {},
         "does not start with REGEDIT4 but with \"Windows Registry Editor Version 5.00\""},
        {"a text of another kind", "[windows]\r\nversion = win98\r\n", {}, "holds no registry keys"},
        {"no keys at all", kHeader, {}, "holds no registry keys"},
        {"an unknown version", fine, {std::string("win2000"), std::nullopt, std::nullopt}, "--version must be"},
        {"a Windows folder without a drive", fine, {std::nullopt, std::string("\\WINDOWS"), std::nullopt},
         "--windows must be a full path"},
        {"a system folder with a ';'", fine, {std::nullopt, std::nullopt, std::string("C:\\WIN;98")},
         "--system must be a full path"},
    };
    // A Derive that returns counts as a failure. Exceptions of any other type propagate and fail
    // the test.
    for (const Row &r : rows) {
        try {
            Derive(r.text, r.given);
            ADD_FAILURE() << r.what << ": accepted";
        } catch (const host::ImportError &e) {
            EXPECT_NE(e.message.find(r.message), std::string::npos) << r.what << ": " << e.message;
        }
    }
}

} // namespace
