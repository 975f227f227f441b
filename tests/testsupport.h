// testsupport.h - small helpers that several suites share.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "layout.h"
#include "program.h"
#include "record.h"
#include "remove.h"
#include "sim.h"
#include "setup.h"
#include "stale.h"

namespace testsupport {

// Registry paths in tests are written with their root.
inline const std::string kHklm = "HKEY_LOCAL_MACHINE\\";

// The keys the programs work on, below HKEY_LOCAL_MACHINE.
inline const std::string kPciBranch = PCI_BRANCH;
inline const std::string kChild0Branch = CHILD0_BRANCH;
inline const std::string kChild1Branch = CHILD1_BRANCH;
inline const std::string kScsiBranch = ENUM_KEY "\\" SCSI_KEY_NAME;
inline const std::string kClassBranch = CLASS_BRANCH;
inline const std::string kHdcClass = HDC_CLASS_KEY;

// The folders and files the programs work on, on a PC with Windows in
// C:\WINDOWS.
inline const std::string kInfFolder = "C:\\WINDOWS\\INF\\";
inline const std::string kClassInfFile = kInfFolder + "MSHDC.INF";
inline const std::string kWorkFile = kInfFolder + "MSHDC.1";
inline const std::string kBackupFile = kInfFolder + "MSHDC.ING";
inline const std::string kIosubsysFolder = "C:\\WINDOWS\\SYSTEM\\IOSUBSYS\\";
inline const std::string kCabsFolder = "C:\\WINDOWS\\OPTIONS\\CABS\\";

// The folder of a bundled sample PC.
inline std::string SamplePath(const std::string &name)
{
    return std::string(IDE_SOURCE_DIR) + "/samples/" + name;
}

// Where the win32 preset puts the Windows executables (a build setting,
// IDE_WIN32_BIN): name is "idesetup.exe" or "ideremove.exe".
inline std::string Win32Executable(const std::string &name)
{
    return std::string(IDE_WIN32_BIN) + "/" + name;
}

// The bytes of a file of this machine ("" when it can't be read).
inline std::string ReadBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every entry below a folder: relative path -> bytes ("<dir>" for a
// folder), to tell whether a run left a folder byte for byte as it was.
inline std::map<std::string, std::string> FolderTree(const std::filesystem::path &dir)
{
    std::map<std::string, std::string> tree;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir))
        tree[std::filesystem::relative(e.path(), dir).string()] = e.is_directory() ? "<dir>" : ReadBytes(e.path());
    return tree;
}

// A new temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    explicit TempFolder(const std::string &name = "ide-test")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
        if (!mkdtemp(&pattern[0]))
            throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A registry key (a path with its root) or a file is on the PC.
inline bool Exists(const sim::Pc &pc, const std::string &path)
{
    return path.rfind("HKEY_", 0) == 0 ? pc.HasKey(path) : pc.File(path).has_value();
}

// A text with each "\n" as CR LF, as a text-mode write puts it on disk.
inline std::string Crlf(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace testsupport
