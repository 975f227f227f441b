// media.cpp - drives that can't be written: a write-protected floppy, a CD.
#include "machine.h"

namespace sim {

bool Pc::Impl::WriteRefused(const PathParts &p)
{
    auto medium = readOnlyMedia.find(p.drive);
    if (medium == readOnlyMedia.end())
        return false;
    // Windows 95/98 answer a write to a write-protected floppy with "The
    // media is write protected" (once its critical-error box is cancelled:
    // that box is not shown here); a CD's file system refuses every write
    // as access denied.
    SetLastError(medium->second == Medium::WriteProtectedFloppy ? kErrorWriteProtect : ERROR_ACCESS_DENIED);
    return true;
}

void Pc::SetReadOnlyMedium(char drive, Medium medium)
{
    FsNode *root = impl_->Drive(drive, true);
    impl_->readOnlyMedia[root->name[0]] = medium;
}

} // namespace sim
