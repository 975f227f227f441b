// import_check_test.cpp - an import that can't go wrong quietly: every
// export the simulated PC would refuse, or that was cut short, is refused
// with the export's line; what is made is the whole of what was carried
// off; stdout holds the folder alone; the driver disk is checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "ascii.h"
#include "diskcheck.h"
#include "idepc.h"
#include "registry.h"
#include "sim.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

using testsupport::TempFolder;

// The exit status and captured stdout and stderr of one IdePcMain call.
struct Import {
    int status = 0;
    std::string out, err;
};

// A small export as regedit writes it: CR LF, a folded hex value, strings
// with escapes, a blank line after each section.
const std::string kExport =
    "REGEDIT4\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\r\n"
    "\"VersionNumber\"=\"4.10.2222\"\r\n"
    "\"SystemRoot\"=\"C:\\\\WINDOWS\"\r\n"
    "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\\\r\n"
    "  18,19,1a\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_1E6B&DEV_6417&SUBSYS_00000000&REV_01]\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\Enum\\PCI\\VEN_1E6B&DEV_6417&SUBSYS_00000000&REV_01\\BUS_00&DEV_07&FUNC_01]\r\n"
    "\"Driver\"=\"hdc\\\\0001\"\r\n"
    "\"Flags\"=dword:00000010\r\n\r\n";

class Importing : public ::testing::Test {
protected:
    // Gives the import an INF folder whose MSHDC.INF holds only a [Version] line, beside a
    // subfolder. It also copies a sample's driver disk into DISK so each test can alter its own
    // copy.
    void SetUp() override
    {
        fs::create_directories(inf_);
        std::ofstream(inf_ / "MSHDC.INF") << "[Version]\r\n";
        fs::create_directories(inf_ / "OTHER");
        fs::copy(testsupport::SamplePath("win98-k6417") + "/drive_a", disk_, fs::copy_options::recursive);
    }

    // Written in binary mode so the CR LF line ends reach the file unchanged. The same name is
    // overwritten on each call.
    fs::path WriteExport(const std::string &text, const std::string &name = "PC.REG")
    {
        fs::path p = tmp_.path() / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    // input is what the import reads on stdin, used when registry is "-". An empty disk means the
    // fixture's DISK.
    Import Run(const std::string &registry, const fs::path &out, const std::string &input = "",
               const fs::path &disk = {})
    {
        std::istringstream in(input);
        std::ostringstream o, e;
        Import r;
        r.status = host::IdePcMain({"import", "--registry", registry, "--inf", inf_.string(), "--driver-disk",
                                   (disk.empty() ? disk_ : disk).string(), out.string()},
                                  in, o, e);
        r.out = o.str();
        r.err = e.str();
        return r;
    }

    TempFolder tmp_{"import-check-test"};
    fs::path inf_ = tmp_.path() / "INF";
    fs::path disk_ = tmp_.path() / "DISK";
};

// Every cut point of the export: either refused, or the folder made holds
// every line the cut text has (the cut falls between lines). None makes a
// PC that lacks part of what it was given, or one the host programs refuse.
TEST_F(Importing, EveryCutOfAnExportIsRefusedOrImportedWhole)
{
    int refused = 0, whole = 0;
    // The cut runs to size() inclusive, so the empty file and the whole export are both tried.
    for (size_t cut = 0; cut <= kExport.size(); cut++) {
        const std::string text = kExport.substr(0, cut);
        const fs::path out = tmp_.path() / ("pc" + std::to_string(cut));
        Import r = Run(WriteExport(text).string(), out);
        bool endsALine = !text.empty() && text.back() == '\n';
        // A refused import must exit with 2 and leave no output folder behind.
        if (r.status != 0) {
            ++refused;
            EXPECT_EQ(r.status, 2) << cut;
            EXPECT_FALSE(fs::exists(out)) << cut;
            continue;
        }
        ++whole;
        // A success is only allowed when the cut falls right after a line end.
        EXPECT_TRUE(endsALine) << "cut at " << cut << " inside a line, imported:\n" << text;
        EXPECT_EQ(r.out, out.string() + "\n") << cut;
        // The expected registry is the same cut text loaded and saved again. Comparing it with the
        // registry exported from the made folder shows nothing was dropped or added.
        sim::Registry expected;
        ASSERT_NO_THROW(expected.Load(text)) << cut;
        sim::Pc pc;
        ASSERT_NO_THROW(pc.LoadFolder(out.string())) << cut << ": the host programs refuse what was made";
        EXPECT_EQ(pc.ExportRegistry(), expected.Save()) << cut;
        // Each cut's folder is removed so the next iteration starts without it.
        fs::remove_all(out);
    }
    EXPECT_GT(whole, 0);
    // Most cut points fall inside a line, so refusals must outnumber imports.
    EXPECT_GT(refused, whole); // most cuts fall inside a line
}

TEST_F(Importing, WhatTheSimulatedPcWouldRefuseIsRefusedWithItsLine)
{
    struct Row {
        const char *what;
        std::string text;
        std::string message; // after "idepc:<the export>:"
    };
    const Row rows[] = {
        {"a comment before REGEDIT4", "; exported by hand\r\n" + kExport,
         "1: missing REGEDIT4 header (the first line that is not blank must be REGEDIT4)"},
        {"cut inside a string", kExport.substr(0, kExport.find("4.10") + 2), "4: the file ends inside a string: it was cut short"},
        {"cut inside a section name", kExport.substr(0, kExport.find("Enum\\PCI") + 4),
         "9: the file ends inside a section name: it was cut short"},
        {"cut after a folded line", kExport.substr(0, kExport.find("  18,19")),
         "6: the file ends inside a value that goes on to the next line: it was cut short"},
        {"cut inside a folded line", kExport.substr(0, kExport.find("19,1a") + 2),
         "7: the last line has no line end: the export was cut short (regedit ends every line with one); copy it again"},
        {"a malformed line", kExport + "[HKEY_LOCAL_MACHINE\\X]\r\n\"a\"=qword:1\r\n",
         "16: bad value (expected \"text\", dword:, hex:, hex(N): or -)"},
        {"a headless export counts its own lines", kExport.substr(12) + "[HKEY_LOCAL_MACHINE\\X]\r\n\"a\"=dword:\r\n",
         "14: bad dword (expected dword:XXXXXXXX, 1 to 8 hex digits)"},
    };
    for (const Row &r : rows) {
        fs::path exported = WriteExport(r.text);
        Import i = Run(exported.string(), tmp_.path() / "out");
        EXPECT_EQ(i.status, 2) << r.what;
        // The message is "idepc:", the export's path, ":", the line number and the text, with
        // nothing on stdout.
        EXPECT_EQ(i.err, "idepc:" + exported.string() + ":" + r.message + "\n") << r.what;
        EXPECT_EQ(i.out, "") << r.what;
        EXPECT_FALSE(fs::exists(tmp_.path() / "out")) << r.what;
    }
}

// stdout has the folder alone, so OUT=$(idepc import ...) works; the report
// and the notes go to stderr; the export may come from stdin.
TEST_F(Importing, StdoutHoldsTheFolderAloneAndStdinCanBeTheExport)
{
    const fs::path out = tmp_.path() / "my-pc";
    Import fromFile = Run(WriteExport(kExport).string(), out);
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, out.string() + "\n");
    // The report of what was read goes to stderr, here the version line taken from VersionNumber.
    EXPECT_NE(fromFile.err.find("version = win98              ; VersionNumber 4.10.2222\n"), std::string::npos)
        << fromFile.err;
    EXPECT_NE(fromFile.err.find("\nnote: "), std::string::npos) << fromFile.err;

    const fs::path piped = tmp_.path() / "piped-pc";
    // A registry of "-" reads the export from stdin. The folder it makes must match the one made
    // from the file.
    Import fromStdin = Run("-", piped, kExport);
    ASSERT_EQ(fromStdin.status, 0) << fromStdin.err;
    EXPECT_EQ(fromStdin.out, piped.string() + "\n");
    EXPECT_NE(fromStdin.err.find("registry.reg: (standard input) as exported, 3 keys\n"), std::string::npos)
        << fromStdin.err;
    EXPECT_EQ(testsupport::FolderTree(piped), testsupport::FolderTree(out));

    Import cut = Run("-", tmp_.path() / "cut-pc", kExport.substr(0, 40));
    EXPECT_EQ(cut.status, 2);
    EXPECT_EQ(cut.err, "idepc:(standard input):3: the file ends inside a section name: it was cut short\n");
    EXPECT_FALSE(fs::exists(tmp_.path() / "cut-pc"));
    // After the runs, no entry with ".import-" in its name may remain in the temporary folder.
    for (const auto &e : fs::directory_iterator(tmp_.path()))
        EXPECT_EQ(e.path().filename().string().find(".import-"), std::string::npos) << "left behind";
}

TEST_F(Importing, JunkInTheExportIsEscapedInTheMessage)
{
    // The 21 bytes stop at the CR, so there is no LF. The quoted text shows ESC, BEL and NUL as \x
    // escapes and stops before the CR.
    fs::path junk = WriteExport(std::string("\x1b[2J\x07 not an export\0\r\n", 21));
    Import r = Run(junk.string(), tmp_.path() / "out");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "idepc: the export does not start with REGEDIT4 but with \"\\x1b[2J\\x07 not an export\\x00\"; it "
                     "is not a registry export of Windows 95/98\n");
}

TEST(DriverDisk, ADiskWithoutTheInstallersFilesIsNoted)
{
    // The full set of driver-disk files. Each row removes some and expects one note naming every
    // missing file with the switches that need it.
    const std::set<std::string> full = {"orvhdd.inf", "kqhdd.inf", "k6407.mpd", "k6417.mpd", "kqide.mpd",
                                        "idevsd.vxd"};
    auto without = [&](std::set<std::string> names) {
        std::set<std::string> left = full;
        for (const std::string &n : names)
            left.erase(n);
        return left;
    };
    struct Row {
        const char *what;
        std::set<std::string> names;
        std::vector<std::string> notes;
    };
    const Row rows[] = {
        {"everything there", full, {}},
        {"no idevsd.vxd", without({"idevsd.vxd"}),
         {"driver-disk: DISK has no idevsd.vxd (for /D:K6407, /D:K6417 and /D:KQNEO); the installer started from it "
          "stops for such a driver, changing nothing"}},
        {"the KQ Neo files missing", without({"kqhdd.inf", "kqide.mpd"}),
         {"driver-disk: DISK has no kqhdd.inf (for /D:KQNEO), kqide.mpd (for /D:KQNEO); the installer started from "
          "it stops for such a driver, changing nothing"}},
        {"the vendor INF and one driver file missing", without({"orvhdd.inf", "k6417.mpd"}),
         {"driver-disk: DISK has no orvhdd.inf (for /D:K6407 and /D:K6417), k6417.mpd (for /D:K6417); the installer "
          "started from it stops for such a driver, changing nothing"}},
    };
    // An empty vector means no note at all, as for the full disk.
    for (const Row &r : rows)
        EXPECT_EQ(host::DriverDiskNotes(r.names, "DISK"), r.notes) << r.what;
}

// The driver disk's names are matched as Windows matches them, ignoring case.
TEST_F(Importing, TheDriverDiskIsCheckedIgnoringCase)
{
    const fs::path upper = tmp_.path() / "UPPER";
    fs::create_directories(upper);
    // The copy upper-cases every file name. IDEVSD.VXD is then removed, so it is the only file
    // that should be reported.
    for (const auto &e : fs::directory_iterator(disk_)) {
        fs::copy(e.path(), upper / sim::Upper(e.path().filename().string()));
    }
    fs::remove(upper / "IDEVSD.VXD");
    Import r = Run(WriteExport(kExport).string(), tmp_.path() / "pc", "", upper);
    ASSERT_EQ(r.status, 0) << r.err;
    // The note names the missing file in lower case even though the disk's names are upper case.
    EXPECT_NE(r.err.find("note: driver-disk: " + upper.string() + " has no idevsd.vxd (for /D:K6407, /D:K6417 and "
                         "/D:KQNEO)"),
              std::string::npos)
        << r.err;
    // Files present under upper-case names are not reported as missing.
    EXPECT_EQ(r.err.find("orvhdd.inf ("), std::string::npos) << r.err;
}

} // namespace
