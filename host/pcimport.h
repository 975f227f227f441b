// pcimport.h - a machine folder made from what the owner of a Windows 95/98
// PC carries off it: the registry export, copies of the folders the driver
// disk's programs work in, and the driver disk.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "pcderive.h"

namespace host {

struct ImportOptions {
    std::string registry;   // PC.REG, regedit /e of the whole registry; "-" for stdin
    std::string inf;        // copy of <windows>\INF, with OTHER
    std::string driverDisk; // a folder or a floppy image (.img), drive A:, or a CD image (.iso), drive D:
    std::optional<std::string> iosubsys; // copy of <system>\IOSUBSYS
    std::optional<std::string> cabs;     // copy of (the driver's files in) <windows>\OPTIONS\CABS
    GivenSettings given;
    std::string out;        // the machine folder to make: new, or an empty folder
};

// Make the machine folder and return the report, one line each: the
// settings and PCI functions with where they came from, the folders laid
// out, then the notes. A registry of "-" is read from stdinText (std::cin
// when null). Throws ImportError, or MachineError naming the export's
// line that the simulated PC would refuse; out is then left as it was.
std::vector<std::string> ImportPc(const ImportOptions &options, std::istream *stdinText = nullptr);

} // namespace host
