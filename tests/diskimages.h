// diskimages.h - what the tests of floppy and CD images need: the tools the
// simulated PC reads images with, and the driver disk's images as the
// win32 build's disk target made them (build setting IDE_WIN32_DISK). A
// test that needs either skips, saying what is missing, where it is not
// there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace diskimages {

// A program on PATH, as a shell would find it.
inline bool OnPath(const std::string &tool)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    for (;;) {
        size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0)
            return true;
        if (colon == std::string::npos)
            return false;
        start = colon + 1;
    }
}

// "" when the tools that read and make images are there, else why not.
inline std::string MissingTools()
{
    for (const char *tool : {"mformat", "mcopy", "mattrib", "xorriso"})
        if (!OnPath(tool))
            return std::string(tool) + " is not installed (scripts/install-deps.sh host installs mtools and xorriso)";
    return "";
}

// The driver disk's floppy image and CD image.
inline std::string FloppyImage(const std::string &dir = IDE_WIN32_DISK) { return dir + "/idedisk.img"; }
inline std::string CdImage(const std::string &dir = IDE_WIN32_DISK) { return dir + "/idedisk.iso"; }

// "" when the driver disk's images are built (in dir) and can be read,
// else why not.
inline std::string MissingImages(const std::string &dir = IDE_WIN32_DISK)
{
    std::string tools = MissingTools();
    if (!tools.empty())
        return tools;
    for (const std::string &image : {FloppyImage(dir), CdImage(dir)})
        if (!std::filesystem::exists(image))
            return image + " is not built (cmake --preset win32 && cmake --build --preset win32 --target disk)";
    return "";
}

} // namespace diskimages

#define SKIP_WITHOUT_DISK_TOOLS()                                                                  \
    do {                                                                                           \
        std::string missing = diskimages::MissingTools();                                          \
        if (!missing.empty())                                                                      \
            GTEST_SKIP() << missing;                                                               \
    } while (0)

#define SKIP_WITHOUT_DISK_IMAGES()                                                                 \
    do {                                                                                           \
        std::string missing = diskimages::MissingImages();                                         \
        if (!missing.empty())                                                                      \
            GTEST_SKIP() << missing;                                                               \
    } while (0)
