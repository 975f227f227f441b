// hostfile.h - the bytes of a file of the machine the simulated PC runs
// on (a machine folder's, an image's extracted files).
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace sim {

// false when the file can't be read.
inline bool ReadHostFile(const std::filesystem::path &p, std::string &bytes)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

} // namespace sim
