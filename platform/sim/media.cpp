// media.cpp - drives that can't be written: a write-protected floppy, a CD,
// and the disk images that put one into a drive.
#include "diskimage.h"
#include "pcimpl.h"

namespace sim {

DWORD Machine::WriteProtection(const PathParts &p) const
{
    auto medium = readOnlyMedia.find(p.drive);
    if (medium == readOnlyMedia.end())
        return 0;
    // Windows 95/98 answer a write to a write-protected floppy with "The
    // media is write protected" (once its critical-error box is cancelled:
    // that box is not shown here); a CD's file system refuses every write
    // as access denied.
    return medium->second == Medium::WriteProtectedFloppy ? kErrorWriteProtect : ERROR_ACCESS_DENIED;
}

bool Pc::Impl::WriteRefused(const PathParts &p)
{
    DWORD error = machine.WriteProtection(p);
    if (error)
        run.SetLastError(error);
    return error != 0;
}

void Pc::SetReadOnlyMedium(char drive, Medium medium)
{
    FsNode *root = impl_->machine.Drive(drive, true);
    impl_->machine.readOnlyMedia[root->name[0]] = medium;
}

namespace {

// The FAT attributes a file keeps on the simulated PC: read-only, hidden,
// system and archive.
constexpr uint32_t kFileAttributeBits = 0x27;

void AddEntry(FsNode *root, const ImageEntry &e, Medium medium)
{
    FsNode *folder = root;
    size_t start = 0;
    for (size_t slash; (slash = e.path.find('/', start)) != std::string::npos; start = slash + 1)
        folder = folder->Find(e.path.substr(start, slash - start));
    std::string name = e.path.substr(start);
    if (!folder || folder->Find(name))
        throw MachineError{"two entries named " + e.path + " in a disk image"};
    FsNode *node = folder->AddChild(name, e.folder);
    if (e.folder)
        return;
    *node->data = e.bytes;
    node->attributes = medium == Medium::Cd ? FILE_ATTRIBUTE_READONLY : (e.attributes & kFileAttributeBits);
}

} // namespace

void Pc::LoadDiskImage(char drive, const std::string &imageFile, Medium medium)
{
    std::vector<ImageEntry> entries;
    try {
        entries = ReadDiskImage(imageFile, medium == Medium::Cd ? ImageKind::Cd : ImageKind::Floppy);
    } catch (const DiskImageError &e) {
        throw MachineError{e.message};
    }
    FsNode *root = impl_->machine.Drive(drive, true);
    root->children.clear();
    for (const ImageEntry &e : entries)
        AddEntry(root, e, medium);
    SetReadOnlyMedium(drive, medium);
}

} // namespace sim
