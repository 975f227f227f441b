// pe_test.cpp - the Windows executables are images that Windows 95
// loads: i386, GUI subsystem, OS and subsystem version 4.0, under 32 KiB,
// and importing only functions that Windows 95's KERNEL32, USER32 and
// ADVAPI32 export. The images come from the win32 preset's build.
#include "ascii.h"
#include "peimage.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace {

const char *const kPrograms[] = {"idesetup.exe", "ideremove.exe"};

using sim::Upper;

// Every function the programs may import, by DLL (names in capitals): the
// functions of the Win32 surface that the first release of Windows 95
// exports. A call that is newer must not be imported, or the program does
// not start there.
const std::map<std::string, std::set<std::string>> &Windows95Exports()
{
    static const std::map<std::string, std::set<std::string>> exports = [] {
        std::map<std::string, std::set<std::string>> e;
#define WIN32_FUNCTION(dll, name, bytes, windows95)                                                    \
    if (windows95)                                                                                      \
        e[#dll ".DLL"].insert(#name);
#include "win32surface.h"
        return e;
    }();
    return exports;
}

std::string ExePath(const std::string &name) { return testsupport::Win32Executable(name); }

// The executables are built by another preset; without them there is
// nothing to check (the test command builds them first).
#define SKIP_UNLESS_BUILT()                                                                             \
    do {                                                                                                \
        for (const char *program : kPrograms)                                                           \
            if (!std::ifstream(ExePath(program)).good())                                               \
                GTEST_SKIP() << ExePath(program) << " is not built (cmake --preset win32 && "           \
                             << "cmake --build --preset win32)";                                        \
    } while (0)

// Loads and parses one program.
bool LoadImage(const std::string &name, std::string *bytes, sim::PeImage *image)
{
    std::ifstream in(ExePath(name), std::ios::binary);
    if (!in) {
        ADD_FAILURE() << ExePath(name) << " is missing";
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::string error;
    std::optional<sim::PeImage> read = sim::ReadPeImage(*bytes, &error);
    if (!read) {
        ADD_FAILURE() << name << " is not a readable PE32 image: " << error;
        return false;
    }
    *image = *read;
    return true;
}

TEST(Win32Executables, AreWindows95GuiImagesUnder32KiB)
{
    SKIP_UNLESS_BUILT();
    for (const char *name : kPrograms) {
        SCOPED_TRACE(name);
        std::string bytes;
        sim::PeImage image;
        if (!LoadImage(name, &bytes, &image))
            continue;
        EXPECT_LT(bytes.size(), 32768u);
        EXPECT_EQ(image.machine, 0x14c) << "i386";
        EXPECT_EQ(image.subsystem, 2) << "Windows GUI";
        EXPECT_EQ(image.majorOsVersion, 4);
        EXPECT_EQ(image.minorOsVersion, 0);
        EXPECT_EQ(image.majorSubsystemVersion, 4);
        EXPECT_EQ(image.minorSubsystemVersion, 0);
    }
}

TEST(Win32Executables, ImportOnlyWhatWindows95Exports)
{
    SKIP_UNLESS_BUILT();
    const auto &exports = Windows95Exports();
    for (const char *name : kPrograms) {
        SCOPED_TRACE(name);
        std::string bytes;
        sim::PeImage image;
        if (!LoadImage(name, &bytes, &image))
            continue;
        EXPECT_FALSE(image.hasDelayImports);
        std::set<std::string> seen;
        for (const sim::PeImport &import : image.imports) {
            auto dll = exports.find(Upper(import.dll));
            if (dll == exports.end()) {
                ADD_FAILURE() << "imports from " << import.dll;
                continue;
            }
            if (import.byOrdinal) {
                ADD_FAILURE() << "imports ordinal " << import.ordinal << " of " << import.dll;
                continue;
            }
            EXPECT_TRUE(dll->second.count(import.function))
                << import.dll << "!" << import.function << " is not on the Windows 95 list";
            seen.insert(import.function);
        }
        // The start-up code's own imports: proof that the table was read
        // at all, since an empty one would pass every check above.
        for (const char *needed : {"GetCommandLineA", "GetModuleHandleA", "ExitProcess",
                                   "MessageBoxA"})
            EXPECT_TRUE(seen.count(needed)) << "no import of " << needed;
    }
}

} // namespace
