// folder.cpp - machine folders: machine.ini, registry.reg and drive_<letter>/
// folders in, the same written back.
#include "pcimpl.h"
#include "hostfile.h"
#include "regedit4.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace sim {

namespace {

std::string ReadBytes(const fs::path &p)
{
    std::string bytes;
    if (!ReadHostFile(p, bytes))
        throw MachineError{"cannot read " + p.string()};
    return bytes;
}

// Write through a temporary file and a rename, so that a file is either
// the old one or the new one; write(stream) fills it.
template <typename Fill> void WriteFileWith(const fs::path &p, Fill write)
{
    fs::path tmp = p;
    tmp += ".simtmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        write(out);
        out.flush();
        if (!out)
            throw MachineError{"cannot write " + p.string()};
    }
    fs::rename(tmp, p);
}

void WriteBytes(const fs::path &p, const std::string &bytes)
{
    WriteFileWith(p, [&](std::ostream &out) { out.write(bytes.data(), std::streamsize(bytes.size())); });
}

// What machine.ini lines are trimmed of.
constexpr const char *kSpace = " \t\r\n";

// "00:07.0" and "1e6b:3c91".
bool ParsePciLine(const std::string &key, const std::string &value, int &bus, int &dev, int &fn,
                  unsigned &vendor, unsigned &device)
{
    size_t colon = key.find(':'), dot = key.find('.');
    size_t vcolon = value.find(':');
    if (colon == std::string::npos || dot == std::string::npos || dot < colon || vcolon == std::string::npos)
        return false;
    unsigned long b, d, f, v, i;
    if (!ParseHex(key.substr(0, colon), 0xFF, b) || !ParseHex(key.substr(colon + 1, dot - colon - 1), 0x1F, d) ||
        !ParseHex(key.substr(dot + 1), 7, f) || !ParseHex(value.substr(0, vcolon), 0xFFFF, v) ||
        !ParseHex(value.substr(vcolon + 1), 0xFFFF, i))
        return false;
    bus = int(b), dev = int(d), fn = int(f), vendor = unsigned(v), device = unsigned(i);
    return true;
}

void ParseIni(Pc &pc, Pc::Impl &impl, const std::string &text)
{
    std::istringstream in(text);
    std::string raw, section;
    int lineNo = 0;
    std::optional<std::string> system;
    int compatLine = 0;
    auto fail = [&](const std::string &why) {
        throw MachineError{why, "", lineNo};
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line(Trim(std::string_view(raw).substr(0, raw.find(';')), kSpace));
        if (line.empty())
            continue;
        if (line[0] == '[') {
            if (line.back() != ']')
                fail("a section header must end with ']'");
            section = Lower(Trim(std::string_view(line).substr(1, line.size() - 2), kSpace));
            if (section != "windows" && section != "pci")
                fail("unknown section [" + section + "] (expected [windows] or [pci])");
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            fail("expected name = value");
        std::string key = Lower(Trim(std::string_view(line).substr(0, eq), kSpace));
        std::string value(Trim(std::string_view(line).substr(eq + 1), kSpace));
        if (section.empty())
            fail("a setting before the first section");
        if (section == "windows") {
            if (key == "version") {
                std::string v = Lower(value);
                if (v == "win95")
                    impl.machine.version = Version::Win95;
                else if (v == "win98")
                    impl.machine.version = Version::Win98;
                else if (v == "nt")
                    impl.machine.version = Version::NT;
                else
                    fail("version must be win95, win98 or nt, not \"" + value + "\"");
            } else if (key == "compat") {
                std::string v = Lower(value);
                if (v == "win95")
                    impl.machine.compat = Version::Win95;
                else if (v == "win98")
                    impl.machine.compat = Version::Win98;
                else
                    fail("compat must be win95 or win98, not \"" + value + "\"");
                compatLine = lineNo;
            } else if (key == "windows" || key == "system" || key == "current") {
                PathParts p;
                if (value.size() < 2 || value[1] != ':' || !impl.machine.Parse(value, p))
                    fail(key + " must be a full path such as C:\\WINDOWS");
                if (key == "windows")
                    impl.machine.windowsFolder = value;
                else if (key == "system")
                    system = value;
                else
                    impl.machine.currentFolder = value;
            } else {
                fail("unknown setting \"" + key + "\" in [windows] (expected version, compat, windows, system or current)");
            }
        } else {
            int bus, dev, fn;
            unsigned vendor, device;
            if (!ParsePciLine(key, value, bus, dev, fn, vendor, device))
                fail("expected bus:device.function = vendor:device in hex, such as 00:07.0 = 1e6b:3c91");
            DWORD address = 0x80000000u | DWORD(bus) << 16 | DWORD(dev) << 11 | DWORD(fn) << 8;
            if (impl.machine.pci.count(address))
                fail("a second device at " + key);
            pc.AddPciDevice(bus, dev, fn, uint16_t(vendor), uint16_t(device));
        }
    }
    impl.machine.systemFolder = system;
    if (impl.machine.compat && impl.machine.version != Version::NT) {
        lineNo = compatLine;
        fail("a compatibility mode needs version = nt");
    }
}

std::string Hex(unsigned v, int digits)
{
    char b[16];
    std::snprintf(b, sizeof b, "%0*x", digits, v);
    return b;
}

// The settings as machine.ini text.
std::string IniText(const Pc::Impl &impl)
{
    std::string t = "[windows]\r\n";
    t += std::string("version = ") +
         (impl.machine.version == Version::Win95 ? "win95" : impl.machine.version == Version::NT ? "nt" : "win98") + "\r\n";
    if (impl.machine.compat)
        t += std::string("compat = ") + (impl.machine.compat == Version::Win95 ? "win95" : "win98") + "\r\n";
    t += "windows = " + impl.machine.windowsFolder + "\r\n";
    if (impl.machine.systemFolder)
        t += "system = " + *impl.machine.systemFolder + "\r\n";
    t += "current = " + impl.machine.currentFolder + "\r\n";
    t += "\r\n[pci]\r\n";
    for (const auto &d : impl.machine.pci) {
        DWORD a = d.first;
        t += Hex((a >> 16) & 0xFF, 2) + ":" + Hex((a >> 11) & 0x1F, 2) + "." + Hex((a >> 8) & 7, 1) + " = " +
             Hex(d.second & 0xFFFF, 4) + ":" + Hex(d.second >> 16, 4) + "\r\n";
    }
    return t;
}

// A file without any write permission is read-only on the PC.
bool Writable(const fs::path &p)
{
    constexpr fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (fs::status(p).permissions() & write) != fs::perms::none;
}

void SetWritable(const fs::path &p, bool writable)
{
    constexpr fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if (writable)
        fs::permissions(p, fs::perms::owner_write, fs::perm_options::add);
    else
        fs::permissions(p, write, fs::perm_options::remove);
}

void LoadTree(FsNode *node, const fs::path &dir)
{
    std::map<std::string, std::string> seen; // lower name -> name
    std::vector<fs::directory_entry> entries{fs::directory_iterator(dir), fs::directory_iterator()};
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry &a, const fs::directory_entry &b) { return a.path() < b.path(); });
    for (const auto &e : entries) {
        std::string name = e.path().filename().string();
        auto dup = seen.find(Lower(name));
        if (dup != seen.end())
            throw MachineError{"\"" + dup->second + "\" and \"" + name + "\" in " + dir.string() +
                               " differ only in case; Windows takes them for one name"};
        seen[Lower(name)] = name;
        if (e.is_directory()) {
            LoadTree(node->AddChild(name, true), e.path());
        } else if (e.is_regular_file()) {
            FsNode *file = node->AddChild(name, false);
            *file->data = ReadBytes(e.path());
            if (!Writable(e.path()))
                file->attributes |= FILE_ATTRIBUTE_READONLY;
        } else {
            throw MachineError{e.path().string() + " is neither a folder nor a file"};
        }
    }
}

// Make the host folder hold exactly what node holds.
void SaveTree(const FsNode *node, const fs::path &dir)
{
    fs::create_directories(dir);
    std::set<std::string> names;
    for (const auto &c : node->children) {
        names.insert(c->name);
        fs::path p = dir / c->name;
        if (c->folder) {
            if (fs::exists(p) && !fs::is_directory(p))
                fs::remove(p);
            SaveTree(c.get(), p);
        } else {
            if (fs::is_directory(p))
                fs::remove_all(p);
            if (!fs::exists(p) || ReadBytes(p) != *c->data)
                WriteBytes(p, *c->data);
            if (Writable(p) == c->ReadOnly())
                SetWritable(p, !c->ReadOnly());
        }
    }
    std::vector<fs::path> stale;
    for (const auto &e : fs::directory_iterator(dir))
        if (!names.count(e.path().filename().string()))
            stale.push_back(e.path());
    for (const fs::path &p : stale)
        fs::remove_all(p);
}

// Read a file of the folder: an error found in it names the file.
template <typename Read> void InFile(const fs::path &file, Read read)
{
    try {
        read();
    } catch (MachineError &e) {
        if (e.file.empty())
            e.file = file.string();
        throw;
    }
}

bool IsDriveFolderName(const std::string &name, char &letter)
{
    if (name.size() != 7 || !StartsWithNoCase(name, "drive_") || LowerChar(name[6]) == UpperChar(name[6]))
        return false;
    letter = UpperChar(name[6]);
    return true;
}

// "drive_a.img" (a floppy, drive A: or B:) and "drive_d.iso" (a CD, any
// drive): the image that is to be the drive's medium.
bool IsDriveImageName(const std::string &name, char &letter, Medium &medium)
{
    if (name.size() != 11 || !IsDriveFolderName(name.substr(0, 7), letter))
        return false;
    std::string type = Lower(name.substr(7));
    if (type == ".iso")
        medium = Medium::Cd;
    else if (type == ".img")
        medium = Medium::WriteProtectedFloppy;
    else
        return false;
    if (medium == Medium::WriteProtectedFloppy && letter != 'A' && letter != 'B')
        throw MachineError{name + ": a floppy image is drive A: or B: (drive_a.img, drive_b.img); a CD image is .iso"};
    return true;
}

// The drive folders and drive images of a machine folder, each drive once.
void LoadDrives(Pc &pc, Pc::Impl &impl, const fs::path &root)
{
    std::vector<fs::directory_entry> entries{fs::directory_iterator(root), fs::directory_iterator()};
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry &a, const fs::directory_entry &b) { return a.path() < b.path(); });
    for (const auto &e : entries) {
        std::string name = e.path().filename().string();
        char letter;
        Medium medium;
        bool folder = e.is_directory() && IsDriveFolderName(name, letter);
        bool image = !folder && e.is_regular_file() && IsDriveImageName(name, letter, medium);
        if (!folder && !image)
            continue;
        if (impl.machine.drives.count(letter))
            throw MachineError{"two folders or images for drive " + std::string(1, letter) + ": in " + root.string()};
        if (folder) {
            impl.machine.driveFolderNames[letter] = name;
            LoadTree(impl.machine.Drive(letter, true), e.path());
        } else {
            impl.machine.driveImageNames[letter] = name;
            pc.LoadDiskImage(letter, e.path().string(), medium);
        }
    }
}

} // namespace

void Pc::LoadFolder(const std::string &dir)
{
    fs::path root(dir);
    if (!fs::is_directory(root))
        throw MachineError{"machine folder not found: " + dir};
    Impl &impl = *impl_;
    impl.machine.drives.clear();
    impl.machine.registry = Registry();
    impl.machine.pci.clear();
    impl.machine.version = Version::Win98;
    impl.machine.compat.reset();
    impl.machine.windowsFolder = "C:\\WINDOWS";
    impl.machine.systemFolder.reset();
    impl.machine.currentFolder = "A:\\";
    impl.machine.driveFolderNames.clear();
    impl.machine.driveImageNames.clear();
    impl.machine.readOnlyMedia.clear();

    impl.machine.hadIni = fs::exists(root / "machine.ini");
    impl.machine.loadedIni = impl.machine.hadIni ? ReadBytes(root / "machine.ini") : "";
    InFile(root / "machine.ini", [&] { ParseIni(*this, impl, impl.machine.loadedIni); });

    impl.machine.hadRegistry = fs::exists(root / "registry.reg");
    if (impl.machine.hadRegistry) {
        std::ifstream in(root / "registry.reg", std::ios::binary);
        if (!in)
            throw MachineError{"cannot read " + (root / "registry.reg").string()};
        // A block at a time: the text is never held whole.
        InFile(root / "registry.reg", [&] { LoadRegedit4(impl.machine.registry, in); });
    }
    impl.machine.registry.ClearChanged();

    LoadDrives(*this, impl, root);
    impl.machine.loadedIni = IniText(impl); // from here on: the settings as loaded
}

void Pc::SaveFolder(const std::string &dir) const
{
    const Impl &impl = *impl_;
    fs::path root(dir);
    fs::create_directories(root);

    // machine.ini: left as it is while the settings are those it gave.
    std::string ini = IniText(impl);
    bool iniCurrent = impl.machine.hadIni && fs::exists(root / "machine.ini") && ini == impl.machine.loadedIni;
    if (!iniCurrent && (impl.machine.hadIni || ini != IniText(Impl())))
        WriteBytes(root / "machine.ini", ini);

    // registry.reg: rewritten only when the registry changed (into a folder
    // that had none, only when it holds anything).
    bool regCurrent = impl.machine.hadRegistry && fs::exists(root / "registry.reg") && !impl.machine.registry.Changed();
    if (!regCurrent && (impl.machine.hadRegistry || (impl.machine.registry.Changed() && impl.machine.registry.Save() != Registry().Save())))
        WriteFileWith(root / "registry.reg", [&](std::ostream &out) { SaveRegedit4(impl.machine.registry, out); });

    std::set<std::string> driveFolders;
    for (const auto &d : impl.machine.drives) {
        if (impl.machine.driveImageNames.count(d.first))
            continue; // a disk image is read, never written
        auto named = impl.machine.driveFolderNames.find(d.first);
        std::string name = named != impl.machine.driveFolderNames.end()
                               ? named->second
                               : "drive_" + std::string(1, LowerChar(d.first));
        driveFolders.insert(name);
        SaveTree(d.second.get(), root / name);
    }
    std::vector<fs::path> stale;
    for (const auto &e : fs::directory_iterator(root)) {
        char letter;
        std::string name = e.path().filename().string();
        if (e.is_directory() && IsDriveFolderName(name, letter) && !driveFolders.count(name))
            stale.push_back(e.path());
    }
    for (const fs::path &p : stale)
        fs::remove_all(p);
}

} // namespace sim
