// idepc.h - the idepc command line: a machine folder for the host programs
// made from what the owner of a Windows 95/98 PC carries off it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace sim {

// idepc import --registry PC.REG --inf DIR --driver-disk DIR|IMG|ISO [--iosubsys DIR]
//              [--cabs DIR] [--windows PATH] [--system PATH] [--version V] OUT
// args are those after the program name; returns the exit status (0, or 2
// with a message on err for a usage or import error).
int IdePcMain(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);

} // namespace sim
