// diskimage.h - the folders and files of a floppy or CD image, read with
// the tools Debian ships for them (mtools, xorriso): nothing is mounted,
// nothing needs root, and the image is never written.
//
// A library of its own (diskimage), so that idepc can look into a driver
// disk image without the rest of the simulated PC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

enum class ImageKind {
    Floppy, // a FAT image of a floppy disk (.img), read with mtools
    Cd,     // an ISO 9660 image of a CD (.iso), read with xorriso
};

// One folder or file of an image.
struct ImageEntry {
    std::string path;   // inside the image, parts joined by '/': "SUB/FILE.TXT"
    bool folder = false;
    std::string bytes;  // a file's
    // A file's FAT attributes as the disk holds them (read-only 0x01,
    // hidden 0x02, system 0x04, archive 0x20); a CD holds none.
    uint32_t attributes = 0;
};

// The image can't be read: a tool is missing (the message names the Debian
// package), or the file is not such an image.
struct DiskImageError {
    std::string message;
};

// Every folder and file of the image, each folder before what it holds,
// names in byte order. Throws DiskImageError.
std::vector<ImageEntry> ReadDiskImage(const std::string &file, ImageKind kind);

// The image a file name stands for: ".img" a floppy, ".iso" a CD (any
// case); false for any other name.
bool ImageKindOfName(const std::string &fileName, ImageKind &kind);

} // namespace sim
