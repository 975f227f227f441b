// machine.h - the machine of the simulated PC: its Windows (version,
// folders), its drives with their folders and files, its registry and the
// PCI devices on its buses. It holds no state of a run; the Win32 calls
// reach it through Pc::Impl (pcimpl.h).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ascii.h"
#include "registry.h"
#include "sim.h"

namespace sim {

// One folder or file of a drive.
struct FsNode {
    std::string name;  // as created: case kept
    bool folder = false;
    std::shared_ptr<std::string> data;            // a file's bytes
    std::vector<std::unique_ptr<FsNode>> children; // a folder's entries
    FsNode *parent = nullptr;
    DWORD attributes = 0;  // a file's FILE_ATTRIBUTE_* bits (READONLY, ARCHIVE, ...)

    bool ReadOnly() const { return (attributes & FILE_ATTRIBUTE_READONLY) != 0; }

    FsNode *Find(const std::string &childName) const; // ignoring case
    FsNode *AddChild(const std::string &childName, bool isFolder);
    void RemoveChild(const FsNode *child);
    std::string Path() const; // "C:\WINDOWS\INF", "A:\" for a drive root
};

// A path taken apart: the drive letter (upper case) and its components,
// "." and ".." already applied, empty components dropped.
struct PathParts {
    char drive = 0;
    std::vector<std::string> parts;
};

struct Machine {
    Version version = Version::Win98;
    // An NT kernel running the program in a Windows 95/98 compatibility
    // mode: GetVersion reports this version, everything else stays NT's.
    std::optional<Version> compat;
    std::string windowsFolder = "C:\\WINDOWS";
    std::optional<std::string> systemFolder; // default <windows>\SYSTEM
    std::string currentFolder = "A:\\";
    std::map<char, std::unique_ptr<FsNode>> drives; // 'A'..'Z'
    std::map<char, Medium> readOnlyMedia;           // the drives that can't be written
    Registry registry;
    std::map<DWORD, DWORD> pci; // config address of register 0 -> vendor | device << 16

    // How it was loaded from a machine folder, for SaveFolder.
    std::string loadedIni;      // the settings as loaded, in the form SaveFolder writes
    bool hadIni = false;
    bool hadRegistry = false;   // registry.reg was there (it is rewritten when the registry changed)
    std::map<char, std::string> driveFolderNames; // 'C' -> "drive_c"
    std::map<char, std::string> driveImageNames;  // 'A' -> "drive_a.img": loaded, never saved

    Machine() = default;
    // A copy with bytes of its own: the copy and the original change apart.
    Machine(const Machine &other);
    Machine &operator=(const Machine &) = delete;

    // The NT family's kernel, whatever version it reports.
    bool NtKernel() const { return version == Version::NT; }

    // Paths.
    bool Parse(const std::string &path, PathParts &out) const;
    FsNode *Lookup(const PathParts &p) const;       // nullptr when missing
    FsNode *LookupParent(const PathParts &p) const; // the folder that holds p's last part
    FsNode *Lookup(const std::string &path) const;
    FsNode *Drive(char letter, bool create);
    std::string SystemFolder() const;

    // The error a write to the path meets on a medium that can't be
    // written (a write-protected floppy, a CD); 0 when it can be.
    DWORD WriteProtection(const PathParts &p) const;
};

} // namespace sim
