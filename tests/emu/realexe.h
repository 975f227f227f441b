// realexe.h - the win32 build's executables for the tests, each loaded
// once, and the host program that is built from the same sources.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "emu.h"
#include "programs.h"
#include "testsupport.h"

namespace realexe {

// "idesetup" or "ideremove" as the win32 build made it; nullptr when it
// is not there (the test then skips).
inline const emu::Executable *Executable(const std::string &name)
{
    static std::map<std::string, std::unique_ptr<emu::Executable>> loaded;
    auto it = loaded.find(name);
    if (it != loaded.end())
        return it->second.get();
    std::string path = testsupport::Win32Executable(name + ".exe");
    if (!std::filesystem::exists(path))
        return nullptr;
    return (loaded[name] = emu::Executable::Load(path)).get();
}

inline const sim::Program &HostProgram(const std::string &name)
{
    return name == "idesetup" ? host::IdeSetup() : host::IdeRemove();
}

inline std::string Missing()
{
    return std::string("the Windows executables are not built in ") + IDE_WIN32_BIN +
           " (cmake --preset win32 && cmake --build --preset win32)";
}

} // namespace realexe

// Skip the test when the win32 build's executables are missing.
#define SKIP_WITHOUT_EXECUTABLES()                                                              \
    do {                                                                                        \
        if (!realexe::Executable("idesetup") || !realexe::Executable("ideremove"))              \
            GTEST_SKIP() << realexe::Missing();                                                 \
    } while (0)
