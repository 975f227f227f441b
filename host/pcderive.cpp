// pcderive.cpp - the PC's settings and PCI functions out of one scan of its
// registry export.
#include "pcderive.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "ascii.h"
#include "layout.h"

namespace host {

namespace {

// This path is relative to HKEY_LOCAL_MACHINE and is compared with the rest of a section's path.
// The full form below it is used only in notes.
const char kCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char kCurrentVersionKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
// Both keys are matched with Below, case-insensitively, against the path under HKEY_LOCAL_MACHINE.
const char kPci[] = PCI_BRANCH;
const char kHdcClass[] = HDC_CLASS_KEY;

// The comparison ignores case. On failure, s is left as it was.
bool TakePrefix(std::string_view &s, std::string_view prefix)
{
    if (s.size() < prefix.size() || !sim::EqualNoCase(s.substr(0, prefix.size()), prefix))
        return false;
    s.remove_prefix(prefix.size());
    return true;
}

// The path below HKEY_LOCAL_MACHINE (also written HKLM); false for another root.
bool BelowLocalMachine(std::string_view path, std::string_view &rest)
{
    if (!TakePrefix(path, "HKEY_LOCAL_MACHINE") && !TakePrefix(path, "HKLM"))
        return false;
    // The root must end at a backslash, so "HKLMX\..." is refused. Any run of backslashes after
    // the root is stripped.
    if (!path.empty() && path.front() != '\\')
        return false;
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    rest = path;
    return true;
}

// rest is key itself (empty) or below it ("A\B"); false otherwise.
bool Below(std::string_view path, std::string_view key, std::string_view &rest)
{
    // The prefix must end where a key name ends: with key "Enum\PCI", the path "Enum\PCI2" leaves
    // "2", which is refused.
    if (!TakePrefix(path, key))
        return false;
    if (path.empty()) {
        rest = path;
        return true;
    }
    if (path.front() != '\\')
        return false;
    rest = path.substr(1);
    return true;
}

// 1 to `digits` hex digits, at most max; s moved past them.
bool TakeHex(std::string_view &s, size_t digits, unsigned max, unsigned &out)
{
    // Reading stops at the first character that is not hex, or after the given number of digits.
    // From "1E6B&" it reads 0x1E6B. From "12345" with four digits it reads 0x1234 and leaves "5",
    // which makes the next prefix check fail.
    size_t n = 0;
    unsigned v = 0;
    while (n < s.size() && n < digits && std::isxdigit(static_cast<unsigned char>(s[n]))) {
        char c = sim::LowerChar(s[n]);
        v = v * 16 + unsigned(c <= '9' ? c - '0' : c - 'a' + 10);
        n++;
    }
    if (n == 0 || v > max)
        return false;
    s.remove_prefix(n);
    out = v;
    return true;
}

// "VEN_1E6B&DEV_6417&SUBSYS_00000000&REV_01": the vendor and device IDs.
bool ParseDeviceKey(std::string_view name, unsigned &vendor, unsigned &device)
{
    // After the device ID the name must end or go on with '&', as it does with "&SUBSYS_...".
    return TakePrefix(name, "VEN_") && TakeHex(name, 4, 0xFFFF, vendor) && TakePrefix(name, "&DEV_") &&
           TakeHex(name, 4, 0xFFFF, device) && (name.empty() || name.front() == '&');
}

// "BUS_00&DEV_07&FUNC_01": the function's address.
bool ParseInstanceKey(std::string_view name, PciFunction &f)
{
    // The limits are the PCI address ranges: device 0 to 0x1F and function 0 to 7.
    // "BUS_00&DEV_07&FUNC_01" gives 0, 7 and 1, while "DEV_20" is refused. Nothing may follow
    // FUNC.
    unsigned bus, device, function;
    if (!TakePrefix(name, "BUS_") || !TakeHex(name, 2, 0xFF, bus) || !TakePrefix(name, "&DEV_") ||
        !TakeHex(name, 2, 0x1F, device) || !TakePrefix(name, "&FUNC_") || !TakeHex(name, 2, 7, function) ||
        !name.empty())
        return false;
    f.bus = int(bus), f.device = int(device), f.function = int(function);
    return true;
}

std::string Hex(unsigned v, int digits)
{
    char b[16];
    // The hex digits are lower case, padded with zeros to at least the given count.
    std::snprintf(b, sizeof b, "%0*x", digits, v);
    return b;
}

std::string Address(const PciFunction &f)
{
    // For example, bus 0, device 7, function 1 gives "00:07.1".
    return Hex(unsigned(f.bus), 2) + ":" + Hex(unsigned(f.device), 2) + "." + Hex(unsigned(f.function), 1);
}

// What the scan keeps: the few values and the Enum\PCI instance keys.
class Collector : public ExportVisitor {
public:
    // The name of a device key under Enum\PCI, and the name of one instance key directly below it.
    struct Instance {
        std::string device, instance;
    };

    // This is set by any section at or below Enum\PCI that is not being deleted, even one with no
    // instance keys. DerivePci uses it to choose between its two notes when no PCI function is
    // found.
    bool sawPciKey = false;
    std::vector<Instance> instances; // in the order of the file
    // Names are folded to lower case so that Lookup finds them whatever their case. A name given
    // again in a later section replaces the earlier text.
    std::map<std::string, std::string> currentVersion; // folded name -> text
    // Pairs of a driver key's path below HKEY_LOCAL_MACHINE and its InfPath text, in the order of
    // the file.
    std::vector<std::pair<std::string, std::string>> hdcInfPaths;

    // The return value says whether this section's values are wanted. Enum\PCI sections return
    // false because only their key names matter. section_ is reset first so that values are never
    // filed under the section before.
    bool Section(std::string_view path, bool deleting, int) override
    {
        section_ = Kind::Other;
        std::string_view rest, below;
        if (!BelowLocalMachine(path, rest))
            return false;
        if (Below(rest, kPci, below)) {
            if (deleting)
                Forget(below);
            else
                NotePciKey(below);
            return false;
        }
        // Only the CurrentVersion key itself matches; its subkeys do not.
        if (sim::EqualNoCase(rest, kCurrentVersion)) {
            section_ = Kind::CurrentVersion;
        } else if (Below(rest, kHdcClass, below) && !below.empty() &&
                   below.find('\\') == std::string_view::npos) {
            section_ = Kind::HdcDriver;
            driverKey_ = std::string(rest);
        }
        return section_ != Kind::Other;
    }

    void Value(std::string_view name, std::string_view data, int) override
    {
        // Values from which QuotedText gets no text are skipped in every kind of section.
        std::optional<std::string> text = QuotedText(data);
        if (!text)
            return;
        if (section_ == Kind::CurrentVersion) {
            std::string folded;
            for (char c : name)
                folded += sim::LowerChar(c);
            currentVersion[folded] = *text;
        } else if (section_ == Kind::HdcDriver && sim::EqualNoCase(name, "InfPath")) {
            hdcInfPaths.emplace_back(driverKey_, *text);
        }
    }

private:
    enum class Kind { Other, CurrentVersion, HdcDriver };
    Kind section_ = Kind::Other;
    std::string driverKey_;

    // below is "device\instance..." relative to Enum\PCI. Only paths exactly two levels deep are
    // recorded. A section given twice is recorded twice, and DerivePci's address map then keeps
    // one copy.
    void NotePciKey(std::string_view below)
    {
        sawPciKey = true;
        size_t slash = below.find('\\');
        if (slash == std::string_view::npos)
            return; // Enum\PCI itself or a device key
        std::string_view instance = below.substr(slash + 1);
        if (instance.find('\\') != std::string_view::npos)
            return; // deeper than an instance key
        instances.push_back({std::string(below.substr(0, slash)), std::string(instance)});
    }

    // A [-...] section takes the instance keys below it (an export has
    // none, but a hand-edited one may).
    void Forget(std::string_view below)
    {
        // If below is empty, the whole of Enum\PCI is deleted and every instance goes. Otherwise
        // the instances at or below the deleted path go; deleting "VEN_1&DEV_2" drops
        // "VEN_1&DEV_2\BUS_00&DEV_07&FUNC_01". sawPciKey stays as it was.
        std::vector<Instance> kept;
        for (Instance &i : instances) {
            std::string path = i.device + "\\" + i.instance;
            std::string_view rest;
            bool gone = below.empty() || Below(path, below, rest);
            if (!gone)
                kept.push_back(std::move(i));
        }
        instances.swap(kept);
    }
};

// foldedName must already be in lower case, because the map's keys are.
std::optional<std::string> Lookup(const Collector &c, const char *foldedName)
{
    auto it = c.currentVersion.find(foldedName);
    if (it == c.currentVersion.end())
        return std::nullopt;
    return it->second;
}

// The checks run in this order, so a Unicode export is reported as such before its first line is
// looked at. A missing REGEDIT4 line alone is not refused; DerivePc only adds a note for it. A
// quoted first line is cut to 60 characters.
void CheckShape(const ExportShape &shape)
{
    if (shape.unicode)
        throw ImportError{"the export is in Unicode, as the regedit of Windows 2000 and later writes it; "
                          "export the registry on the Windows 95/98 PC (regedit /e PC.REG)"};
    if (!shape.firstLine.empty())
        throw ImportError{"the export does not start with REGEDIT4 but with \"" + shape.firstLine.substr(0, 60) +
                          "\"; it is not a registry export of Windows 95/98"};
    if (shape.sections == 0)
        throw ImportError{"the export holds no registry keys ([HKEY_...] sections)"};
}

// VersionNumber "4.10.2222": major 4, minor 10.
bool ParseVersionNumber(const std::string &text, unsigned &major, unsigned &minor)
{
    // Leading blanks are skipped, then digits, '.', and digits are read, and the rest is ignored.
    // "4.10.2222" gives 4 and 10; "4." and ".10" are refused.
    std::string_view s(text);
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    unsigned a = 0, b = 0;
    size_t i = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); i++)
        a = a * 10 + unsigned(s[i] - '0');
    if (i == 0 || i >= s.size() || s[i] != '.')
        return false;
    size_t j = ++i;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); i++)
        b = b * 10 + unsigned(s[i] - '0');
    if (i == j)
        return false;
    major = a, minor = b;
    return true;
}

const char kVersionHow[] = " (--version win95|win98|nt to set it)";

// The order of precedence is --version, then a VersionNumber of major 4 mapped by its minor
// number, then any other VersionNumber, taken as win98 with a note, then the Version name, then
// win98. A VersionNumber that is present but not of major 4 takes the third branch, so the Version
// name is then never looked at.
DerivedSetting DeriveVersion(const Collector &c, const GivenSettings &given, std::vector<std::string> &notes)
{
    if (given.version) {
        if (*given.version != "win95" && *given.version != "win98" && *given.version != "nt")
            throw ImportError{"--version must be win95, win98 or nt, not \"" + *given.version + "\""};
        return {*given.version, "--version"};
    }
    std::optional<std::string> number = Lookup(c, "versionnumber");
    unsigned major, minor;
    if (number && ParseVersionNumber(*number, major, minor) && major == 4) {
        std::string source = "VersionNumber " + *number;
        // "4.00" gives minor 0 and "4.03" minor 3, and both are taken as win95.
        if (minor == 0 || minor == 3)
            return {"win95", source};
        if (minor == 10)
            return {"win98", source};
        if (minor == 90) {
            notes.push_back("version: VersionNumber " + *number +
                            " is Windows Me; taken as win98, the nearest the simulated PC knows" + kVersionHow);
            return {"win98", source};
        }
    }
    if (number) {
        notes.push_back("version: VersionNumber \"" + *number +
                        "\" is neither Windows 95 (4.00, 4.03) nor Windows 98 (4.10); win98 taken" + kVersionHow);
        return {"win98", "default"};
    }
    std::optional<std::string> name = Lookup(c, "version");
    if (name && sim::EqualNoCase(*name, "Windows 95"))
        return {"win95", "Version \"" + *name + "\""};
    if (name && sim::EqualNoCase(*name, "Windows 98"))
        return {"win98", "Version \"" + *name + "\""};
    notes.push_back(std::string("version: win98 taken; the export records no VersionNumber in ") + kCurrentVersionKey +
                    kVersionHow);
    return {"win98", "default"};
}

// A bad --windows is an error, but a bad SystemRoot only adds a note and C:\WINDOWS is taken
// instead.
DerivedSetting DeriveWindows(const Collector &c, const GivenSettings &given, std::vector<std::string> &notes)
{
    if (given.windows) {
        std::optional<std::string> path = FullFolderPath(*given.windows);
        if (!path)
            throw ImportError{"--windows must be a full path such as C:\\WINDOWS, not \"" + *given.windows + "\""};
        return {*path, "--windows"};
    }
    const std::string how = " (--windows PATH to set it)";
    std::optional<std::string> root = Lookup(c, "systemroot");
    if (root) {
        if (std::optional<std::string> path = FullFolderPath(*root))
            return {*path, "SystemRoot"};
        notes.push_back("windows: SystemRoot \"" + *root + "\" is not a full folder path; C:\\WINDOWS taken" + how);
    } else {
        notes.push_back(std::string("windows: C:\\WINDOWS taken; the export records no SystemRoot in ") +
                        kCurrentVersionKey + how);
    }
    return {"C:\\WINDOWS", "default"};
}

// The result depends on the derived version and Windows folder, so this must run after both. If
// --system is not given, a note is always added. For example, C:\WINDOWS with win98 gives
// C:\WINDOWS\SYSTEM, and with nt it gives C:\WINDOWS\SYSTEM32.
DerivedSetting DeriveSystem(const GivenSettings &given, const DerivedSetting &version, const DerivedSetting &windows,
                            std::vector<std::string> &notes)
{
    if (given.system) {
        std::optional<std::string> path = FullFolderPath(*given.system);
        if (!path)
            throw ImportError{"--system must be a full path such as C:\\WINDOWS\\SYSTEM, not \"" + *given.system +
                              "\""};
        return {*path, "--system"};
    }
    bool nt = version.value == "nt";
    std::string system = windows.value + (nt ? "\\SYSTEM32" : "\\SYSTEM");
    notes.push_back("system: " + system + " taken, where Windows " + (nt ? "NT keeps" : "95/98 keep") +
                    " it; the export does not record it (--system PATH to set another)");
    return {system, "default"};
}

// The device key of "device\\instance".
std::string DeviceOf(const std::string &key) { return key.substr(0, key.find('\\')); }

// The full registry path of a key below Enum\PCI, as it is written in notes.
std::string LocalMachinePci(const std::string &below) { return "HKEY_LOCAL_MACHINE\\Enum\\PCI\\" + below; }

// The map is keyed by address, so the result is sorted by bus, then device, then function. A
// device key with a bad name is noted once, through badDevices. A bad instance key is noted each
// time it occurs.
std::vector<PciFunction> DerivePci(const Collector &c, std::vector<std::string> &notes)
{
    const std::string how = "; add it to [pci] in machine.ini if it is in the PC";
    std::map<unsigned, PciFunction> slots; // bus << 8 | device << 3 | function
    std::set<std::string> badDevices;
    for (const Collector::Instance &i : c.instances) {
        PciFunction f;
        f.key = i.device + "\\" + i.instance;
        if (!ParseDeviceKey(i.device, f.vendor, f.deviceId)) {
            if (badDevices.insert(i.device).second)
                notes.push_back("pci: left out " + LocalMachinePci(i.device) +
                                ": its name does not start VEN_xxxx&DEV_xxxx, so its IDs are unknown" + how);
            continue;
        }
        if (!ParseInstanceKey(i.instance, f)) {
            notes.push_back("pci: left out " + LocalMachinePci(f.key) +
                            ": an instance key not named BUS_xx&DEV_xx&FUNC_xx, so its slot is unknown" + how);
            continue;
        }
        // For example, 00:07.1 gives 0 << 8 | 7 << 3 | 1 = 57. The fields cannot overlap because
        // the device is at most 31 and the function at most 7.
        unsigned address = unsigned(f.bus) << 8 | unsigned(f.device) << 3 | unsigned(f.function);
        auto had = slots.find(address);
        // The same address with the same IDs keeps the first key without a note. Different IDs
        // replace the key held so far, with a note.
        bool other = had != slots.end() && (had->second.vendor != f.vendor || had->second.deviceId != f.deviceId);
        if (other)
            notes.push_back("pci: " + Address(f) + " is named by two device keys under HKEY_LOCAL_MACHINE\\Enum\\PCI, " +
                            DeviceOf(had->second.key) + " and later " + DeviceOf(f.key) +
                            "; the later taken, as Windows 95/98 list keys in the order they were made; "
                            "if the earlier is the card in the PC, change " + Address(f) + " in [pci] of machine.ini");
        if (had == slots.end() || other)
            slots[address] = f;
    }
    std::vector<PciFunction> pci;
    for (auto &s : slots)
        pci.push_back(s.second);
    // sawPciKey tells an export without the branch apart from one whose keys could not be read.
    if (pci.empty())
        notes.push_back(std::string("pci: ") +
                        (c.sawPciKey ? "no PCI function could be read from HKEY_LOCAL_MACHINE\\Enum\\PCI"
                                     : "the export has no HKEY_LOCAL_MACHINE\\Enum\\PCI") +
                        ", so [pci] is empty and the probe finds no controller; "
                        "list the PC's PCI functions in [pci] of machine.ini");
    return pci;
}

} // namespace

// Trailing backslashes are trimmed, but never below "C:\". The path must then start with a letter,
// ':' and '\'. Only the drive letter's case changes: "c:\windows\" gives "C:\windows".
std::optional<std::string> FullFolderPath(const std::string &text)
{
    std::string path = text;
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    if (path.size() < 3 || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' || path[2] != '\\')
        return std::nullopt;
    // Characters no Windows name holds, and ';', which machine.ini takes for a comment.
    if (path.find_first_of("/:*?\"<>|;", 2) != std::string::npos || path.find("\\\\") != std::string::npos)
        return std::nullopt;
    path[0] = sim::UpperChar(path[0]);
    return path;
}

// For example, "00:07.1 = 1e6b:6417", with the hex in lower case.
std::string PciLine(const PciFunction &f)
{
    return Address(f) + " = " + Hex(f.vendor, 4) + ":" + Hex(f.deviceId, 4);
}

// The export is scanned once, and its shape is checked before anything is derived, so a refused
// export throws ImportError before any note is made. The system folder is derived last among the
// settings because it needs the version and the Windows folder.
DerivedPc DerivePc(std::istream &exportText, const GivenSettings &given)
{
    Collector collector;
    DerivedPc pc;
    pc.shape = ScanExport(exportText, collector);
    CheckShape(pc.shape);
    if (!pc.shape.header)
        pc.notes.push_back("registry: the export has no REGEDIT4 line (its first lines were lost?); "
                           "registry.reg gets one, the rest as exported");
    pc.version = DeriveVersion(collector, given, pc.notes);
    pc.windows = DeriveWindows(collector, given, pc.notes);
    pc.system = DeriveSystem(given, pc.version, pc.windows, pc.notes);
    pc.pci = DerivePci(collector, pc.notes);
    pc.hdcInfPaths = collector.hdcInfPaths;
    return pc;
}

} // namespace host
