// diskcheck.cpp - the driver disk's files, from the driver variants' table.
#include "diskcheck.h"

#include <map>

#include "variant.h"

namespace host {

namespace {

// The file every driver installs beside its own (setup/driverdisk.cpp).
const char kPortDriver[] = "idevsd.vxd";

} // namespace

std::vector<std::string> DriverDiskNotes(const std::set<std::string> &names, const std::string &disk)
{
    const DriverVariant variants[] = {K6407, K6417, KQNEO};
    std::map<std::string, std::vector<std::string>> missing; // file -> the drivers that need it
    std::vector<std::string> order;
    for (DriverVariant v : variants) {
        const VariantRow *row = VariantRowOf(v);
        for (const char *file : {row->VendorInf, row->DriverFile, kPortDriver}) {
            if (names.count(file))
                continue;
            if (!missing.count(file))
                order.push_back(file);
            missing[file].push_back(std::string("/D:") + row->Name);
        }
    }
    if (order.empty())
        return {};
    std::string what;
    for (const std::string &file : order) {
        std::string drivers;
        const std::vector<std::string> &needs = missing[file];
        for (size_t i = 0; i < needs.size(); i++)
            drivers += (i == 0 ? "" : i + 1 == needs.size() ? " and " : ", ") + needs[i];
        what += (what.empty() ? "" : ", ") + file + " (for " + drivers + ")";
    }
    return {"driver-disk: " + disk + " has no " + what +
            "; the installer started from it stops for such a driver, changing nothing"};
}

} // namespace host
