// diskcheck.h - whether a driver disk holds what the installer looks for
// beside itself: each driver's vendor INF and driver file, and idevsd.vxd.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace host {

// The notes for a disk whose top folder holds these names (folded to
// lower case): one naming what is missing and the drivers that need it;
// none when nothing is. disk is the disk as the user named it.
std::vector<std::string> DriverDiskNotes(const std::set<std::string> &names, const std::string &disk);

} // namespace host
