// pcimport.cpp - lay out a machine folder from a PC's registry export and
// folder copies: registry.reg, machine.ini, drive_c/ and drive_a/.
#include "pcimport.h"

#include <stdlib.h>

#include "ascii.h"
#include "diskimage.h"
#include "layout.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

#include "diskcheck.h"
#include "exportcheck.h"

namespace fs = std::filesystem;

namespace host {

using namespace sim;

namespace {

// A folder of the programs' below a Windows folder, as Windows 95/98 store
// it: "C:\WINDOWS" and "inf" give "C:\WINDOWS\INF".
std::string Below(const std::string &folder, const char *sub)
{
    return folder + "\\" + Upper(sub);
}

// "C:\WINDOWS\INF" inside the machine folder: drive_c/WINDOWS/INF.
fs::path HostPath(const fs::path &root, const std::string &windowsPath)
{
    fs::path p = root / ("drive_" + std::string(1, LowerChar(windowsPath[0])));
    size_t start = 3;
    while (start < windowsPath.size()) {
        size_t end = windowsPath.find('\\', start);
        if (end == std::string::npos)
            end = windowsPath.size();
        if (end > start)
            p /= windowsPath.substr(start, end - start);
        start = end + 1;
    }
    return p;
}

void RequireFolder(const std::string &dir, const std::string &what)
{
    if (!fs::is_directory(dir))
        throw ImportError{what + " not found: " + dir};
}

// Copy a folder's contents into dst (made if missing); the files copied.
size_t CopyFolder(const fs::path &src, const fs::path &dst)
{
    fs::create_directories(dst);
    fs::copy(src, dst, fs::copy_options::recursive);
    size_t files = 0;
    for (const auto &e : fs::recursive_directory_iterator(dst))
        files += e.is_regular_file() ? 1 : 0;
    return files;
}

// The registry as exported; an export that lost its REGEDIT4 line gets one,
// so that it reads as the rest of the file says.
void WriteRegistry(const std::string &from, bool hasHeader, const fs::path &to)
{
    if (hasHeader) {
        fs::copy_file(from, to);
        return;
    }
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << "REGEDIT4\r\n\r\n" << in.rdbuf();
    if (!out)
        throw ImportError{"cannot write " + to.string()};
}

// "text" padded so that the comments of a block line up.
std::string Commented(const std::string &text, const std::string &comment)
{
    std::string line = text;
    if (line.size() < 28)
        line.resize(28, ' ');
    return line + " ; " + comment;
}

// The driver disk as given: a folder, or a floppy or CD image, which the
// machine folder holds as it is, and the drive the programs start from.
struct DriverDisk {
    std::string path;
    std::string inFolder;  // "drive_a", "drive_a.img" or "drive_d.iso"
    std::string current;   // "A:\" or, for a CD, "D:\"
    std::string what;      // for the report: "", " (floppy image)", " (CD image)"
    size_t imageFiles = 0; // the files an image holds
    std::set<std::string> imageNames; // the names of those in its root folder, lower case
};

// What the driver disk is, an image read through once: a floppy image is
// drive A:, a CD image the first CD drive of a PC with one hard disk, D:.
DriverDisk DriverDiskOf(const std::string &path)
{
    if (fs::is_directory(path))
        return {path, "drive_a", "A:\\", "", 0};
    ImageKind kind;
    if (!fs::is_regular_file(path) || !ImageKindOfName(path, kind))
        throw ImportError{"the driver disk (--driver-disk) is a folder, a floppy image (.img) or a CD image (.iso): " +
                          path + (fs::exists(path) ? "" : " not found")};
    DriverDisk disk = kind == ImageKind::Floppy ? DriverDisk{path, "drive_a.img", "A:\\", " (floppy image)", 0}
                                                : DriverDisk{path, "drive_d.iso", "D:\\", " (CD image)", 0};
    try {
        for (const ImageEntry &e : ReadDiskImage(path, kind)) {
            disk.imageFiles += e.folder ? 0 : 1;
            if (!e.folder && e.path.find('/') == std::string::npos)
                disk.imageNames.insert(Lower(e.path));
        }
    } catch (const DiskImageError &e) {
        throw ImportError{e.message};
    }
    return disk;
}

std::string SourceOf(const DerivedSetting &s)
{
    return s.source == "default" ? "not in the export: see the note" : s.source;
}

std::vector<std::string> SettingLines(const DerivedPc &pc, const DriverDisk &disk)
{
    return {Commented("version = " + pc.version.value, SourceOf(pc.version)),
            Commented("windows = " + pc.windows.value, SourceOf(pc.windows)),
            Commented("system  = " + pc.system.value, SourceOf(pc.system)),
            Commented("current = " + disk.current, "the driver disk")};
}

std::string MachineIni(const DerivedPc &pc, const DriverDisk &disk)
{
    std::string ini = "; A PC imported by idepc import from its registry export\r\n[windows]\r\n";
    for (const std::string &line : SettingLines(pc, disk))
        ini += line + "\r\n";
    ini += "\r\n[pci]\r\n; bus:device.function = vendor:device, from HKEY_LOCAL_MACHINE\\Enum\\PCI\r\n";
    for (const PciFunction &f : pc.pci)
        ini += Commented(PciLine(f), f.key) + "\r\n";
    return ini;
}

// The names in a folder, folded to lower case (Windows matches them so).
std::set<std::string> NamesIn(const fs::path &dir)
{
    std::set<std::string> names;
    if (fs::is_directory(dir))
        for (const auto &e : fs::directory_iterator(dir))
            names.insert(Lower(e.path().filename().string()));
    return names;
}

// What the INF copy lacks that the programs would look for.
void CheckInfCopy(const DerivedPc &pc, const fs::path &inf, std::vector<std::string> &notes)
{
    const std::string where = Below(pc.windows.value, INF_FOLDER);
    std::set<std::string> top = NamesIn(inf);
    std::set<std::string> other;
    for (const auto &e : fs::directory_iterator(inf))
        if (e.is_directory() && Lower(e.path().filename().string()) == "other")
            other = NamesIn(e.path());
    if (!top.count("mshdc.inf"))
        notes.push_back("inf: the INF copy has no MSHDC.INF; if " + where +
                        " holds it, copy the folder again (the installer patches it)");
    if (!top.count("other"))
        notes.push_back("inf: the INF copy has no OTHER folder; if " + where + "\\OTHER exists, copy it too");
    // One note for each INF missing, however many driver keys name it.
    std::map<std::string, std::pair<std::string, int>> missing; // folded name -> (first key, keys)
    std::vector<std::string> order;
    for (const auto &p : pc.hdcInfPaths) {
        std::string name = Lower(p.second);
        if (name.empty() || name.find_first_of("\\/:") != std::string::npos || top.count(name) ||
            other.count(name))
            continue;
        auto it = missing.find(name);
        if (it == missing.end()) {
            missing[name] = {p.first, 1};
            order.push_back(p.second);
        } else {
            it->second.second++;
        }
    }
    for (const std::string &name : order) {
        const auto &m = missing[Lower(name)];
        std::string more = m.second > 1 ? " (and " + std::to_string(m.second - 1) + " more)" : "";
        notes.push_back("inf: " + name + ", the InfPath of HKEY_LOCAL_MACHINE\\" + m.first + more +
                        ", is not in the INF copy (copied in MS-DOS mode, with short names?)");
    }
}

// A new folder next to out, where the machine folder is made before it
// takes out's name.
fs::path MakeWorkFolder(const fs::path &out)
{
    fs::path parent = out.parent_path();
    fs::create_directories(parent);
    std::string pattern = (parent / ("." + out.filename().string() + ".import-XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw ImportError{"cannot make a folder beside " + out.string()};
    return fs::path(buf.data());
}

void RequireFreeOut(const fs::path &out)
{
    if (!fs::exists(out))
        return;
    if (!fs::is_directory(out) || !fs::is_empty(out))
        throw ImportError{out.string() + " exists and is not an empty folder; name a new one"};
}

std::string FilesFrom(size_t files, const std::string &dir)
{
    return std::to_string(files) + (files == 1 ? " file" : " files") + " from " + dir;
}

// Lay out everything inside work; the report lines of what was laid out.
std::vector<std::string> LayOut(const ImportOptions &o, const std::string &exported, const DerivedPc &pc,
                                const DriverDisk &disk, const fs::path &work, std::vector<std::string> &notes)
{
    std::vector<std::string> lines;
    WriteRegistry(exported, pc.shape.header, work / "registry.reg");
    std::ofstream(work / "machine.ini", std::ios::binary) << MachineIni(pc, disk);

    const std::string inf = Below(pc.windows.value, INF_FOLDER);
    lines.push_back(inf + ": " + FilesFrom(CopyFolder(o.inf, HostPath(work, inf)), o.inf));
    CheckInfCopy(pc, HostPath(work, inf), notes);

    const std::string iosubsys = Below(pc.system.value, IOSUBSYS_FOLDER);
    if (o.iosubsys) {
        lines.push_back(iosubsys + ": " + FilesFrom(CopyFolder(*o.iosubsys, HostPath(work, iosubsys)), *o.iosubsys));
    } else {
        fs::create_directories(HostPath(work, iosubsys));
        lines.push_back(iosubsys + ": empty");
        notes.push_back("iosubsys: no copy of " + iosubsys +
                        " (--iosubsys DIR), so it starts empty: a driver file the PC has there shows as "
                        "created, not replaced, and is not deleted");
    }
    const std::string cabs = Below(pc.windows.value, CABS_FOLDER);
    if (o.cabs) {
        lines.push_back(cabs + ": " + FilesFrom(CopyFolder(*o.cabs, HostPath(work, cabs)), *o.cabs));
    } else {
        notes.push_back("cabs: no copy of " + cabs +
                        " (--cabs DIR); only ideremove /PRELOAD looks there, and finds nothing");
    }
    size_t files = disk.imageFiles;
    std::set<std::string> names = disk.imageNames;
    if (disk.inFolder == "drive_a") {
        files = CopyFolder(disk.path, work / disk.inFolder);
        names = NamesIn(work / disk.inFolder);
    } else {
        fs::copy_file(disk.path, work / disk.inFolder);
    }
    lines.push_back(disk.current + ": " + FilesFrom(files, disk.path) + disk.what);
    if (disk.current != "A:\\")
        notes.push_back("driver disk: the CD image is drive " + disk.current.substr(0, 2) + " (" + disk.inFolder +
                        "); if the PC's CD-ROM drive has another letter, rename the file and set current in "
                        "machine.ini");
    for (std::string &note : DriverDiskNotes(names, o.driverDisk))
        notes.push_back(std::move(note));
    return lines;
}

// The export as its messages name it.
std::string ExportName(const ImportOptions &o) { return o.registry == "-" ? "(standard input)" : o.registry; }

std::string RegistryLine(const ImportOptions &o, const DerivedPc &pc)
{
    std::string line = "registry.reg: " + ExportName(o) + " as exported, " + std::to_string(pc.shape.sections) + " keys";
    if (pc.shape.lines > 0 && pc.shape.crlfLines == 0)
        line += ", LF line ends";
    if (!pc.shape.header)
        line += ", a REGEDIT4 line added";
    return line;
}

// The export read from stdin, kept in a file of the work folder: it is read
// more than once.
fs::path Spool(std::istream &in, const fs::path &file)
{
    std::ofstream out(file, std::ios::binary);
    std::string block(64 * 1024, '\0');
    while (in.read(&block[0], std::streamsize(block.size())) || in.gcount() > 0)
        out.write(block.data(), in.gcount());
    out.flush();
    if (!out)
        throw ImportError{"cannot write " + file.string()};
    return file;
}

} // namespace

std::vector<std::string> ImportPc(const ImportOptions &o, std::istream *stdinText)
{
    const bool fromStdin = o.registry == "-";
    if (!fromStdin && !std::ifstream(o.registry, std::ios::binary))
        throw ImportError{"cannot read the registry export " + o.registry};
    RequireFolder(o.inf, "the INF copy (--inf)");
    if (o.iosubsys)
        RequireFolder(*o.iosubsys, "the IOSUBSYS copy (--iosubsys)");
    if (o.cabs)
        RequireFolder(*o.cabs, "the CABS copy (--cabs)");
    const fs::path out = fs::absolute(o.out);
    RequireFreeOut(out);
    const DriverDisk disk = DriverDiskOf(o.driverDisk);

    fs::path work = MakeWorkFolder(out);
    std::vector<std::string> lines;
    std::vector<std::string> notes;
    try {
        const fs::path exported =
            fromStdin ? Spool(stdinText ? *stdinText : std::cin, work / ".export") : fs::path(o.registry);
        {
            // What the host programs would refuse is refused here.
            std::ifstream in(exported, std::ios::binary);
            CheckExport(in, ExportName(o));
        }
        std::ifstream exportText(exported, std::ios::binary);
        DerivedPc pc = DerivePc(exportText, o.given);
        notes = pc.notes;
        lines = SettingLines(pc, disk);
        for (const PciFunction &f : pc.pci)
            lines.push_back(Commented("pci " + PciLine(f), f.key));
        lines.push_back(RegistryLine(o, pc));
        for (std::string &line : LayOut(o, exported.string(), pc, disk, work, notes))
            lines.push_back(std::move(line));
        if (fromStdin)
            fs::remove(exported);
        if (fs::exists(out))
            fs::remove(out);
        fs::rename(work, out);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(work, ignored);
        throw;
    }
    for (const std::string &note : notes)
        lines.push_back("note: " + note);
    return lines;
}

} // namespace host
