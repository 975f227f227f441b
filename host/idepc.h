// idepc.h - the idepc command line: a machine folder for the host programs
// made from what the owner of a Windows 95/98 PC carries off it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace host {

// idepc import --registry PC.REG --inf DIR --driver-disk DIR|IMG|ISO [--iosubsys DIR]
//              [--cabs DIR] [--windows PATH] [--system PATH] [--version V] OUT
// idepc --help | --version
// args are those after the program name; in is where --registry - reads.
// The report and the notes go to err, the folder made to out. Returns the
// exit status (0, or 2 with a message on err for a usage or import error).
int IdePcMain(const std::vector<std::string> &args, std::istream &in, std::ostream &out, std::ostream &err);
int IdePcMain(const std::vector<std::string> &args, std::ostream &out, std::ostream &err); // in: std::cin

} // namespace host
