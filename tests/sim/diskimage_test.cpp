// diskimage_test.cpp - floppy and CD images as drives of the simulated PC:
// images made here with mtools and xorriso, read into a drive with their
// folders, files and attributes, in a machine folder as drive_a.img and
// drive_d.iso, never written back; the errors for what is not an image or
// not in its place; and a machine without the tools told so.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "diskimage.h"
#include "diskimages.h"
#include "sim.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

using testsupport::TempFolder;

constexpr DWORD kErrorWriteProtect = 19;
constexpr DWORD kHidden = 0x02, kArchive = 0x20;

std::string Quoted(const std::string &s) { return "'" + s + "'"; }

// Run a shell command that makes a test image; it must succeed.
void Sh(const std::string &command)
{
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

void Write(const fs::path &p, const std::string &bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A floppy image: README.TXT (archive), SUB\HID.TXT (hidden, read-only,
// archive) and the empty folder SUB\EMPTY.
void MakeFloppy(const fs::path &image, const fs::path &work)
{
    fs::create_directories(image.parent_path());
    Write(work / "readme.txt", "read me\r\n");
    Write(work / "hid.txt", "hidden");
    const std::string i = " -i " + Quoted(image.string()) + " ";
    Sh("mformat" + i + "-C -f 1440 -v TEST ::");
    Sh("mcopy" + i + Quoted((work / "readme.txt").string()) + " ::README.TXT");
    Sh("mmd" + i + "::SUB ::SUB/EMPTY");
    Sh("mcopy" + i + Quoted((work / "hid.txt").string()) + " ::SUB/HID.TXT");
    Sh("mattrib" + i + "+h +r ::SUB/HID.TXT");
}

// A CD image: SETUP.EXE and DRIVERS\K6417.MPD.
void MakeCd(const fs::path &image, const fs::path &work)
{
    fs::create_directories(image.parent_path());
    Write(work / "cd" / "SETUP.EXE", "MZ setup");
    Write(work / "cd" / "DRIVERS" / "K6417.MPD", "driver");
    Sh("xorriso -no_rc -outdev " + Quoted(image.string()) + " -map " + Quoted((work / "cd").string()) + " /");
}

// A call's result and last error, made on pc.
std::pair<DWORD, DWORD> Call(sim::Pc &pc, const std::function<DWORD()> &call)
{
    std::pair<DWORD, DWORD> got;
    pc.Invoke([&] {
        got.first = call();
        got.second = GetLastError();
    });
    return got;
}

TEST(DiskImages, AFloppyImageIsAWriteProtectedDriveWithTheFilesAndAttributesItHolds)
{
    SKIP_WITHOUT_DISK_TOOLS();
    TempFolder tmp;
    MakeFloppy(tmp.path() / "floppy.img", tmp.path());
    sim::Pc pc;
    pc.AddFile("A:\\OLD.TXT", "what the drive held before");
    pc.LoadDiskImage('A', (tmp.path() / "floppy.img").string(), sim::Medium::WriteProtectedFloppy);
    EXPECT_EQ(pc.Files(), (std::vector<std::string>{"A:\\README.TXT", "A:\\SUB\\HID.TXT"}));
    EXPECT_EQ(pc.File("A:\\README.TXT"), "read me\r\n");
    EXPECT_EQ(pc.File("a:\\sub\\hid.txt"), "hidden");
    EXPECT_TRUE(pc.HasFolder("A:\\SUB\\EMPTY"));
    EXPECT_EQ(Call(pc, [] { return GetFileAttributesA("A:\\README.TXT"); }).first, kArchive);
    EXPECT_EQ(Call(pc, [] { return GetFileAttributesA("A:\\SUB\\HID.TXT"); }).first,
              DWORD(FILE_ATTRIBUTE_READONLY) | kHidden | kArchive);
    EXPECT_EQ(Call(pc, [] { return DWORD(DeleteFileA("A:\\README.TXT")); }), std::make_pair(DWORD(FALSE), kErrorWriteProtect));
}

TEST(DiskImages, ACdImageIsACdWithEveryFileReadOnly)
{
    SKIP_WITHOUT_DISK_TOOLS();
    TempFolder tmp;
    MakeCd(tmp.path() / "cd.iso", tmp.path());
    sim::Pc pc;
    pc.LoadDiskImage('D', (tmp.path() / "cd.iso").string(), sim::Medium::Cd);
    EXPECT_EQ(pc.File("D:\\SETUP.EXE"), "MZ setup");
    EXPECT_EQ(pc.File("D:\\DRIVERS\\K6417.MPD"), "driver");
    for (const char *file : {"D:\\SETUP.EXE", "D:\\DRIVERS\\K6417.MPD"}) {
        EXPECT_TRUE(pc.ReadOnly(file)) << file;
        EXPECT_EQ(Call(pc, [&] { return GetFileAttributesA(file); }).first, DWORD(FILE_ATTRIBUTE_READONLY));
    }
    EXPECT_EQ(Call(pc, [] { return DWORD(CopyFileA("D:\\SETUP.EXE", "D:\\COPY.EXE", FALSE)); }),
              std::make_pair(DWORD(FALSE), DWORD(ERROR_ACCESS_DENIED)));
}

// A machine folder with a floppy image as A: and a CD image as D:, the
// programs started from the CD: the images are read, and what the run
// changes goes back to the folder, never into an image.
TEST(DiskImages, AMachineFolderHoldsImagesThatAreNeverWritten)
{
    SKIP_WITHOUT_DISK_TOOLS();
    TempFolder tmp;
    const fs::path machine = tmp.path() / "pc";
    MakeFloppy(machine / "drive_a.img", tmp.path());
    MakeCd(machine / "drive_d.iso", tmp.path());
    Write(machine / "drive_c" / "WINDOWS" / "WIN.INI", "[windows]\r\n");
    Write(machine / "machine.ini", "[windows]\r\ncurrent = D:\\\r\n");
    const std::string floppy = testsupport::ReadBytes(machine / "drive_a.img");
    const std::string cd = testsupport::ReadBytes(machine / "drive_d.iso");

    sim::Pc pc;
    pc.LoadFolder(machine.string());
    EXPECT_EQ(pc.File("A:\\README.TXT"), "read me\r\n");
    std::pair<DWORD, DWORD> copied = Call(pc, [] { return DWORD(CopyFileA("SETUP.EXE", "C:\\SETUP.EXE", FALSE)); });
    EXPECT_EQ(copied.first, DWORD(TRUE)) << "from the current folder, D:\\";
    pc.SaveFolder(machine.string());
    sim::Pc(pc).SaveFolder(machine.string()); // a copy of the PC knows its images too

    EXPECT_EQ(testsupport::ReadBytes(machine / "drive_c" / "SETUP.EXE"), "MZ setup");
    EXPECT_EQ(fs::status(machine / "drive_c" / "SETUP.EXE").permissions() & fs::perms::owner_write, fs::perms::none)
        << "a copy from a CD is read-only, as its source is";
    EXPECT_EQ(testsupport::ReadBytes(machine / "drive_a.img"), floppy);
    EXPECT_EQ(testsupport::ReadBytes(machine / "drive_d.iso"), cd);
    EXPECT_FALSE(fs::exists(machine / "drive_a"));
    EXPECT_FALSE(fs::exists(machine / "drive_d"));
}

TEST(DiskImages, WhatIsNoImageOrNotInItsPlaceIsAMachineError)
{
    SKIP_WITHOUT_DISK_TOOLS();
    struct Row {
        const char *name;
        std::function<void(const fs::path &machine, const fs::path &work)> lay;
        std::string error; // part of the message
    };
    const Row rows[] = {
        {"a folder and an image for one drive",
         [](const fs::path &m, const fs::path &w) {
             MakeFloppy(m / "drive_a.img", w);
             Write(m / "drive_a" / "K6417.MPD", "driver");
         },
         "two folders or images for drive A"},
        {"a floppy image as drive C:", [](const fs::path &m, const fs::path &w) { MakeFloppy(m / "drive_c.img", w); },
         "drive_c.img: a floppy image is drive A: or B:"},
        {"a floppy image that is none", [](const fs::path &m, const fs::path &) { Write(m / "drive_a.img", "text"); },
         "drive_a.img is not a FAT floppy image"},
        {"a CD image that is none", [](const fs::path &m, const fs::path &) { Write(m / "drive_d.iso", "text"); },
         "drive_d.iso is not an ISO 9660 CD image"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TempFolder tmp;
        fs::create_directories(tmp.path() / "pc");
        r.lay(tmp.path() / "pc", tmp.path());
        sim::Pc pc;
        try {
            pc.LoadFolder((tmp.path() / "pc").string());
            ADD_FAILURE() << "loaded";
        } catch (const sim::MachineError &e) {
            EXPECT_NE(e.message.find(r.error), std::string::npos) << e.message;
        }
    }
}

// Where the driver disk's images are not built, the tests that run from
// them skip and say how to build them.
TEST(DiskImages, WithoutTheBuiltImagesTheTestsSayHowToBuildThem)
{
    SKIP_WITHOUT_DISK_TOOLS();
    TempFolder empty;
    EXPECT_EQ(diskimages::MissingImages(empty.path().string()),
              (empty.path() / "idedisk.img").string() +
                  " is not built (cmake --preset win32 && cmake --build --preset win32 --target disk)");
}

// Where the tools are missing, the tests that need them skip, and reading
// an image says which package to install.
TEST(DiskImages, AMachineWithoutTheToolsIsToldWhatToInstall)
{
    TempFolder tmp;
    const char *path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    setenv("PATH", tmp.path().c_str(), 1);
    std::string missing = diskimages::MissingTools();
    std::string floppyError, cdError;
    Write(tmp.path() / "x.img", "");
    for (auto [kind, error] : {std::make_pair(sim::ImageKind::Floppy, &floppyError),
                               std::make_pair(sim::ImageKind::Cd, &cdError)}) {
        try {
            sim::ReadDiskImage((tmp.path() / "x.img").string(), kind);
        } catch (const sim::DiskImageError &e) {
            *error = e.message;
        }
    }
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(missing, "mformat is not installed (scripts/install-deps.sh host installs mtools and xorriso)");
    EXPECT_EQ(floppyError, "mcopy is not installed (apt-get install mtools)");
    EXPECT_EQ(cdError, "xorriso is not installed (apt-get install xorriso)");
}

} // namespace
