// preview_test.cpp - a preview on a PC imported by idepc import is what the
// programs do on that PC: for each bundled PC exported and carried off as
// its owner would, and for the preview sample against the same PC built by
// hand. Then idepc's command line.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "ascii.h"
#include "diskimages.h"
#include "host.h"
#include "idepc.h"
#include "pciconfig.h"
#include "programs.h"
#include "sim.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

using testsupport::SamplePath;

using testsupport::TempFolder;

std::string Read(const fs::path &p) { return testsupport::ReadBytes(p); }

void Write(const fs::path &p, const std::string &bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

using sim::Lower;


struct Import {
    int status = 0;
    std::vector<std::string> lines; // the report (stderr), then the folder (stdout)
    std::string out, err;
};

Import RunIdePc(const std::vector<std::string> &args, const std::string &input = "")
{
    std::istringstream in(input);
    std::ostringstream out, err;
    Import r;
    r.status = host::IdePcMain(args, in, out, err);
    r.out = out.str();
    r.err = err.str();
    std::istringstream lines(r.err + r.out);
    for (std::string line; std::getline(lines, line);)
        r.lines.push_back(line);
    return r;
}

// The notes of a report, each cut after its topic ("pci", "system", ...).
std::vector<std::string> NoteTopics(const Import &r)
{
    std::vector<std::string> topics;
    for (const std::string &line : r.lines)
        if (line.rfind("note: ", 0) == 0)
            topics.push_back(line.substr(6, line.find(':', 6) - 6));
    return topics;
}

// Every file of the PC in a Windows folder, written below dir: the owner's
// copy of that folder.
void CopyOff(const sim::Pc &pc, const std::string &folder, const fs::path &dir)
{
    const std::string prefix = Lower(folder) + "\\";
    fs::create_directories(dir);
    for (const std::string &file : pc.Files()) {
        if (Lower(file).rfind(prefix, 0) != 0)
            continue;
        fs::path p = dir;
        std::istringstream parts(file.substr(prefix.size()));
        for (std::string part; std::getline(parts, part, '\\');)
            p /= part;
        Write(p, *pc.File(file));
    }
}

// Every file below a host folder, put on the PC below a Windows folder.
void CarryOn(sim::Pc &pc, const fs::path &dir, const std::string &folder)
{
    pc.AddFolder(folder);
    for (const auto &e : fs::recursive_directory_iterator(dir)) {
        std::string path = folder;
        for (const auto &part : fs::relative(e.path(), dir))
            path += (path.back() == '\\' ? "" : "\\") + part.string();
        if (e.is_directory())
            pc.AddFolder(path);
        else
            pc.AddFile(path, Read(e.path()));
    }
}

// The PCI functions the PC answers for on buses 0 and 1, as [pci] lines.
std::vector<std::string> PciTable(sim::Pc &pc)
{
    std::vector<std::string> table;
    pc.Invoke([&] {
        for (DWORD bus = 0; bus < 2; bus++)
            for (DWORD device = 0; device < 32; device++)
                for (DWORD function = 0; function < 8; function++) {
                    PciWriteAddress(0x80000000u | bus << 16 | device << 11 | function << 8);
                    DWORD id = PciReadData();
                    char line[32];
                    std::snprintf(line, sizeof line, "%02x:%02x.%x = %04x:%04x", unsigned(bus), unsigned(device),
                                  unsigned(function), unsigned(id & 0xFFFF), unsigned(id >> 16));
                    if (id != 0xFFFFFFFFu)
                        table.push_back(line);
                }
    });
    return table;
}

// The settings the PC's programs see, as idepc's options.
std::vector<std::string> SettingOptions(sim::Pc &pc)
{
    std::vector<std::string> options;
    pc.Invoke([&] {
        DWORD v = GetVersion();
        std::string version = (v & 0x80000000u) == 0 ? "nt" : ((v >> 8) & 0xFF) == 0 ? "win95" : "win98";
        char windows[260], system[260];
        GetWindowsDirectoryA(windows, sizeof windows);
        GetSystemDirectoryA(system, sizeof system);
        options = {"--version", version, "--windows", windows, "--system", system};
    });
    return options;
}

// Each run says yes; the boxes after take their first button and the
// completion dialog 1027, whichever the PC shows.
struct ProgramRun {
    const char *program; // idesetup or ideremove
    const char *tail;
};

const ProgramRun kRuns[] = {
    {"idesetup", "/D:K6417"},          {"idesetup", "/D:K6407"}, {"idesetup", "/D:KQNEO"},
    {"ideremove", "/D:K6417 /PRELOAD"}, {"ideremove", "/D:K6407"},
};

const sim::Program &ProgramOf(const ProgramRun &r)
{
    return std::string(r.program) == "idesetup" ? host::IdeSetup() : host::IdeRemove();
}

// The run changes the same on both PCs: the transcript with its change
// lines, every file byte for byte, the registry.
void ExpectSameRun(sim::Pc &original, sim::Pc &imported, const ProgramRun &r, const std::string &what)
{
    // Every box takes its first button: Yes at the question.
    sim::RunResult a = original.Run(ProgramOf(r), r.tail);
    sim::RunResult b = imported.Run(ProgramOf(r), r.tail);
    EXPECT_EQ(b.Transcript(), a.Transcript()) << what;
    if (std::string(r.program) == "idesetup" && !a.Lines("restart").empty())
        EXPECT_FALSE(a.changes.empty()) << what << ": the run changed nothing to compare";
    ASSERT_EQ(imported.Files(), original.Files()) << what;
    for (const std::string &file : original.Files())
        EXPECT_EQ(*imported.File(file), *original.File(file)) << what << ": " << file;
    EXPECT_EQ(imported.ExportRegistry(), original.ExportRegistry()) << what;
}

struct BundledCase {
    const char *sample;
    // PCI functions the export names that the sample's [pci] lacks: a card
    // whose key Windows kept.
    std::vector<std::string> extraPci;
    std::vector<std::string> notes; // their topics
};

const BundledCase kBundled[] = {
    {"win98-k6417", {}, {}},
    {"win98-k6407", {"00:0b.0 = 1d4e:2000"}, {"inf"}}, // no INF\OTHER
    {"win95-none", {}, {"inf"}},
};

// Each bundled PC exported with its registry as REGEDIT4 and carried off as
// its owner would (the INF, IOSUBSYS and CABS folders, the driver disk),
// then imported: the probe finds what it finds on the PC itself, and every
// program run changes the same.
TEST(Preview, EachBundledPcImportedFromItsExportRunsAsTheOriginal)
{
    for (const BundledCase &c : kBundled) {
        TempFolder tmp;
        const fs::path carried = tmp.path() / "carried";
        sim::Pc pc;
        pc.LoadFolder(SamplePath(c.sample));
        Write(carried / "PC.REG", pc.ExportRegistry());
        CopyOff(pc, "C:\\WINDOWS\\INF", carried / "INF");
        CopyOff(pc, "C:\\WINDOWS\\SYSTEM\\IOSUBSYS", carried / "IOSUBSYS");
        CopyOff(pc, "C:\\WINDOWS\\OPTIONS\\CABS", carried / "CABS");
        CopyOff(pc, "A:", carried / "DISK");

        std::vector<std::string> args = {"import", "--registry", (carried / "PC.REG").string(), "--inf",
                                         (carried / "INF").string(), "--iosubsys", (carried / "IOSUBSYS").string(),
                                         "--cabs", (carried / "CABS").string(), "--driver-disk",
                                         (carried / "DISK").string()};
        for (const std::string &o : SettingOptions(pc))
            args.push_back(o);
        args.push_back((tmp.path() / "pc").string());
        Import r = RunIdePc(args);
        ASSERT_EQ(r.status, 0) << c.sample << ": " << r.err;
        EXPECT_EQ(NoteTopics(r), c.notes) << c.sample << ": " << ::testing::PrintToString(r.lines);

        sim::Pc original, imported;
        original.LoadFolder(SamplePath(c.sample));
        imported.LoadFolder((tmp.path() / "pc").string());
        std::vector<std::string> expected = PciTable(original);
        expected.insert(expected.end(), c.extraPci.begin(), c.extraPci.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(PciTable(imported), expected) << c.sample;

        for (const ProgramRun &run : kRuns) {
            sim::Pc a, b;
            a.LoadFolder(SamplePath(c.sample));
            b.LoadFolder((tmp.path() / "pc").string());
            ExpectSameRun(a, b, run, std::string(c.sample) + " " + run.program + " " + run.tail);
        }
    }
}

const std::string kPreview = std::string(IDE_SOURCE_DIR) + "/samples/preview";

// The preview sample's PC as its owner knows it: Windows 98 in C:\WINDOWS,
// the cards in its slots (the first network card is gone), the folders
// copied off it.
void BuildByHand(sim::Pc &pc)
{
    pc.SetVersion(sim::Version::Win98);
    pc.LoadRegistry(Read(kPreview + "/PC.REG"));
    CarryOn(pc, kPreview + "/INF", "C:\\WINDOWS\\INF");
    CarryOn(pc, kPreview + "/IOSUBSYS", "C:\\WINDOWS\\SYSTEM\\IOSUBSYS");
    CarryOn(pc, SamplePath("win98-k6417") + "/drive_a", "A:\\");
    const struct {
        int bus, device, function;
        uint16_t vendor, id;
    } cards[] = {{0, 0, 0, 0x1D4E, 0x0100}, {0, 1, 0, 0x1D4E, 0x0110}, {0, 7, 0, 0x1E6B, 0x3C91},
                 {0, 7, 1, 0x1E6B, 0x6417}, {0, 7, 2, 0x1E6B, 0x3C92}, {0, 7, 3, 0x1E6B, 0x3C93},
                 {0, 11, 0, 0x1D4E, 0x2000}, {0, 12, 0, 0x1F3A, 0x0590}, {1, 0, 0, 0x1F0C, 0x0200}};
    for (const auto &c : cards)
        pc.AddPciDevice(c.bus, c.device, c.function, c.vendor, c.id);
}

// The README's commands on the preview sample.
Import ImportPreview(const fs::path &out)
{
    return RunIdePc({"import", "--registry", kPreview + "/PC.REG", "--inf", kPreview + "/INF", "--iosubsys",
                     kPreview + "/IOSUBSYS", "--driver-disk", SamplePath("win98-k6417") + "/drive_a", out.string()});
}

TEST(Preview, TheSampleImportedRunsAsTheSamePcBuiltByHand)
{
    TempFolder tmp;
    const fs::path out = tmp.path() / "my-pc";
    Import r = ImportPreview(out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.lines.back(), out.string());
    EXPECT_EQ(NoteTopics(r), (std::vector<std::string>{"system", "pci", "cabs"}));
    EXPECT_EQ(Read(out / "registry.reg"), Read(kPreview + "/PC.REG")); // the registry as it is

    sim::Pc imported, byHand;
    imported.LoadFolder(out.string());
    BuildByHand(byHand);
    EXPECT_EQ(PciTable(imported), PciTable(byHand));

    for (const ProgramRun &run : {kRuns[0], kRuns[3]}) {
        sim::Pc a, b;
        BuildByHand(a);
        b.LoadFolder(out.string());
        ExpectSameRun(a, b, run, std::string("preview ") + run.program);
    }
}

// Only the import's own files, and the folder afterwards holds what the PC
// held at the end of the run.
TEST(Preview, TheHostProgramsRunOnTheImportedFolder)
{
    TempFolder tmp;
    const fs::path out = tmp.path() / "my-pc";
    ASSERT_EQ(ImportPreview(out).status, 0);
    std::set<std::string> top;
    for (const auto &e : fs::directory_iterator(out))
        top.insert(e.path().filename().string());
    EXPECT_EQ(top, (std::set<std::string>{"drive_a", "drive_c", "machine.ini", "registry.reg"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1); // no work folder left

    std::ostringstream transcript, err;
    EXPECT_EQ(host::HostMain(host::IdeSetup(), {"--machine", out.string(), "--answers", "yes,later", "/D:K6417"},
                            transcript, err),
              0)
        << err.str();
    EXPECT_NE(transcript.str().find("change deleted file C:\\WINDOWS\\INF\\OTHER\\OrvanicORVHDD.INF\n"),
              std::string::npos)
        << transcript.str();
    EXPECT_FALSE(fs::exists(out / "drive_c/WINDOWS/INF/OTHER/OrvanicORVHDD.INF"));
}

// What idepc lays out besides the export: the registry fixed only where it
// lost its REGEDIT4 line, and notes for copies that lack what the programs
// look for (the driver disk here is empty).
TEST(IdePc, TheRegistryIsTakenAsItIsAndGapsInTheCopiesAreSaid)
{
    TempFolder tmp;
    const std::string pcReg = Read(kPreview + "/PC.REG");
    std::string lf;
    for (char c : pcReg)
        if (c != '\r')
            lf += c;
    const std::string headless = pcReg.substr(std::string("REGEDIT4\r\n\r\n").size());
    Write(tmp.path() / "lf.reg", lf);
    Write(tmp.path() / "headless.reg", headless);
    Write(tmp.path() / "inf/LAYOUT.INF", "[Version]\r\n");
    fs::create_directories(tmp.path() / "disk");

    struct Row {
        const char *what;
        std::string registry, inf;
        std::string expected; // registry.reg
        std::vector<std::string> notes;
    };
    const Row rows[] = {
        {"LF line ends", (tmp.path() / "lf.reg").string(), kPreview + "/INF", lf,
         {"system", "pci", "iosubsys", "cabs", "driver-disk"}},
        {"no REGEDIT4 line", (tmp.path() / "headless.reg").string(), kPreview + "/INF", "REGEDIT4\r\n\r\n" + headless,
         {"registry", "system", "pci", "iosubsys", "cabs", "driver-disk"}},
        {"an INF copy without MSHDC.INF, OTHER and the driver's INF", kPreview + "/PC.REG",
         (tmp.path() / "inf").string(), pcReg, {"system", "pci", "inf", "inf", "inf", "iosubsys", "cabs", "driver-disk"}},
    };
    int n = 0;
    for (const Row &r : rows) {
        const fs::path out = tmp.path() / ("pc" + std::to_string(n++));
        Import result = RunIdePc({"import", "--registry", r.registry, "--inf", r.inf, "--driver-disk",
                                  (tmp.path() / "disk").string(), out.string()});
        ASSERT_EQ(result.status, 0) << r.what << ": " << result.err;
        EXPECT_EQ(Read(out / "registry.reg"), r.expected) << r.what;
        EXPECT_EQ(NoteTopics(result), r.notes) << r.what << ": " << ::testing::PrintToString(result.lines);
        sim::Pc pc;
        EXPECT_NO_THROW(pc.LoadFolder(out.string())) << r.what;
        EXPECT_TRUE(pc.HasFolder("C:\\WINDOWS\\SYSTEM\\IOSUBSYS")) << r.what;
    }
}

// The driver disk as the floppy image or the CD image: the machine folder
// holds the image as it is, the programs start from its drive, and the
// installer runs there from it.
TEST(IdePc, ADriverDiskImageIsTheDriveTheProgramsStartFrom)
{
    SKIP_WITHOUT_DISK_IMAGES();
    struct Row {
        std::string image;
        const char *inFolder;
        std::string report; // the driver disk's line
        std::vector<std::string> notes;
    };
    const Row rows[] = {
        {diskimages::FloppyImage(), "drive_a.img",
         "A:\\: 9 files from " + diskimages::FloppyImage() + " (floppy image)", {"system", "pci", "cabs"}},
        {diskimages::CdImage(), "drive_d.iso", "D:\\: 9 files from " + diskimages::CdImage() + " (CD image)",
         {"system", "pci", "cabs", "driver disk"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.image);
        TempFolder tmp;
        const fs::path out = tmp.path() / "pc";
        Import result = RunIdePc({"import", "--registry", kPreview + "/PC.REG", "--inf", kPreview + "/INF",
                                  "--iosubsys", kPreview + "/IOSUBSYS", "--driver-disk", r.image, out.string()});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(std::find(result.lines.begin(), result.lines.end(), r.report), result.lines.end())
            << ::testing::PrintToString(result.lines);
        EXPECT_EQ(NoteTopics(result), r.notes) << ::testing::PrintToString(result.lines);
        EXPECT_EQ(Read(out / r.inFolder), Read(r.image));
        EXPECT_FALSE(fs::exists(out / "drive_a"));

        std::ostringstream transcript, err;
        EXPECT_EQ(host::HostMain(host::IdeSetup(), {"--machine", out.string(), "--answers", "yes,now", "/D:K6417"},
                                transcript, err),
                  0)
            << err.str();
        EXPECT_NE(transcript.str().find("change created file C:\\WINDOWS\\SYSTEM\\IOSUBSYS\\idevsd.vxd\n"),
                  std::string::npos)
            << transcript.str();
        EXPECT_EQ(Read(out / r.inFolder), Read(r.image));
    }
}

// What is neither a folder nor an image, or an image that can't be read,
// is refused before anything is made.
TEST(IdePc, ADriverDiskThatIsNoFolderOrImageIsRefused)
{
    SKIP_WITHOUT_DISK_TOOLS();
    TempFolder tmp;
    Write(tmp.path() / "disk.zip", "PK");
    Write(tmp.path() / "disk.img", "not a floppy");
    Write(tmp.path() / "disk.iso", "not a CD");
    struct Row {
        std::string disk;
        const char *message;
    };
    const Row rows[] = {
        {(tmp.path() / "disk.zip").string(), "is a folder, a floppy image (.img) or a CD image (.iso): "},
        {(tmp.path() / "missing.img").string(), "missing.img not found"},
        {(tmp.path() / "disk.img").string(), "disk.img is not a FAT floppy image"},
        {(tmp.path() / "disk.iso").string(), "disk.iso is not an ISO 9660 CD image"},
    };
    const fs::path out = tmp.path() / "out";
    for (const Row &r : rows) {
        Import result = RunIdePc({"import", "--registry", kPreview + "/PC.REG", "--inf", kPreview + "/INF",
                                  "--driver-disk", r.disk, out.string()});
        EXPECT_EQ(result.status, 2) << r.disk;
        EXPECT_NE(result.err.find(r.message), std::string::npos) << r.disk << ": " << result.err;
        EXPECT_FALSE(fs::exists(out)) << r.disk;
    }
}

TEST(IdePc, UsageAndImportErrorsMakeNoFolder)
{
    TempFolder tmp;
    const fs::path out = tmp.path() / "out";
    const fs::path full = tmp.path() / "full";
    Write(full / "keep.txt", "mine");
    Write(tmp.path() / "unicode.reg", std::string("\xFF\xFEW\0i\0n\0", 8));
    fs::create_directories(tmp.path() / "broken-disk");
    fs::create_symlink(tmp.path() / "nowhere", tmp.path() / "broken-disk" / "k6417.mpd");
    const std::string reg = kPreview + "/PC.REG", inf = kPreview + "/INF",
                      disk = SamplePath("win98-k6417") + "/drive_a";
    struct Row {
        const char *what;
        std::vector<std::string> args;
        const char *message;
    };
    const Row rows[] = {
        {"no command", {}, "a command is missing"},
        {"unknown command", {"export", out.string()}, "unknown command \"export\""},
        {"no --inf", {"import", "--registry", reg, "--driver-disk", disk, out.string()}, "--inf is missing"},
        {"no OUT", {"import", "--registry", reg, "--inf", inf, "--driver-disk", disk}, "(OUT) is missing"},
        {"two OUTs", {"import", "--registry", reg, "--inf", inf, "--driver-disk", disk, out.string(), "more"},
         "one machine folder only"},
        {"unknown option", {"import", "--frobnicate", "x", out.string()}, "unknown option --frobnicate"},
        {"an option without its value", {"import", "--registry", reg, "--inf", inf, "--driver-disk"}, "needs a value"},
        {"no export there", {"import", "--registry", reg + ".missing", "--inf", inf, "--driver-disk", disk, out.string()},
         "cannot read the registry export"},
        {"no INF copy there", {"import", "--registry", reg, "--inf", inf + "-missing", "--driver-disk", disk, out.string()},
         "the INF copy (--inf) not found"},
        {"a Unicode export",
         {"import", "--registry", (tmp.path() / "unicode.reg").string(), "--inf", inf, "--driver-disk", disk,
          out.string()},
         "in Unicode"},
        {"a bad --version", {"import", "--registry", reg, "--inf", inf, "--driver-disk", disk, "--version=me", out.string()},
         "--version must be"},
        {"OUT holds files", {"import", "--registry", reg, "--inf", inf, "--driver-disk", disk, full.string()},
         "is not an empty folder"},
        {"a copy that fails half-way",
         {"import", "--registry", reg, "--inf", inf, "--driver-disk", (tmp.path() / "broken-disk").string(),
          out.string()},
         "idepc: "},
    };
    for (const Row &r : rows) {
        Import result = RunIdePc(r.args);
        EXPECT_EQ(result.status, 2) << r.what;
        EXPECT_NE(result.err.find(r.message), std::string::npos) << r.what << ": " << result.err;
        EXPECT_FALSE(fs::exists(out)) << r.what;
        EXPECT_EQ(Read(full / "keep.txt"), "mine") << r.what;
        for (const auto &e : fs::directory_iterator(tmp.path()))
            EXPECT_EQ(e.path().filename().string().find(".import-"), std::string::npos) << r.what << ": left behind";
    }
}

} // namespace
