// pcderive.h - what a Windows 95/98 PC's registry export tells of the PC
// that the simulated PC needs: the Windows version, the Windows and system
// folders, the PCI functions Windows found (from HKEY_LOCAL_MACHINE\Enum\PCI)
// and the INF files its hard-disk controller drivers came from. What the
// export leaves open is taken as Windows would have it and said in a note.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exportscan.h"

namespace host {

// An export or a command line that can't make a machine folder.
struct ImportError {
    std::string message;
};

// Settings given on the command line; they win over the export.
struct GivenSettings {
    std::optional<std::string> version; // win95 | win98 | nt
    std::optional<std::string> windows; // C:\WINDOWS
    std::optional<std::string> system;  // C:\WINDOWS\SYSTEM
};

// One function on the PCI bus, as the [pci] table of machine.ini has it.
struct PciFunction {
    int bus = 0, device = 0, function = 0;
    unsigned vendor = 0, deviceId = 0;
    std::string key; // "VEN_...\BUS_..&DEV_..&FUNC_..", below Enum\PCI
};

// A setting and where it came from ("VersionNumber 4.10.2222", "--windows").
struct DerivedSetting {
    std::string value;
    std::string source;
};

struct DerivedPc {
    ExportShape shape;
    DerivedSetting version, windows, system;
    std::vector<PciFunction> pci; // by address
    // (driver key, "InfPath") of each hard-disk controller driver
    std::vector<std::pair<std::string, std::string>> hdcInfPaths;
    std::vector<std::string> notes; // what could not be derived, one line each
};

// Read the export once. Throws ImportError for a text that is not a
// Windows 95/98 export, or for a given setting that is not valid.
DerivedPc DerivePc(std::istream &exportText, const GivenSettings &given);

// "00:07.1 = 1e6b:6417", as a [pci] line.
std::string PciLine(const PciFunction &f);

// A full Windows folder path ("C:\WINDOWS"), without a trailing backslash;
// nothing when the text is not one.
std::optional<std::string> FullFolderPath(const std::string &text);

} // namespace host
