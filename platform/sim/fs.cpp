// fs.cpp - the drives of the simulated PC: folders and files in memory,
// Windows paths resolved ignoring case, component by component.
#include "pcimpl.h"

#include <algorithm>

namespace sim {

// Scans the children in the order they were added and returns the first whose name matches
// ignoring case, or nullptr when none does. AddChild does not reject a duplicate name, so callers
// call Find first.
FsNode *FsNode::Find(const std::string &childName) const
{
    for (const auto &c : children)
        if (EqualNoCase(c->name, childName))
            return c.get();
    return nullptr;
}

FsNode *FsNode::AddChild(const std::string &childName, bool isFolder)
{
    // The node is owned by the children vector through its unique_ptr, so the returned raw pointer
    // stays valid while the node is in the tree, even after the vector grows.
    auto node = std::make_unique<FsNode>();
    node->name = childName;
    node->folder = isFolder;
    node->parent = this;
    if (!isFolder) {
        // Every file made here gets an empty byte string, never a null one; a folder's data stays
        // null.
        node->data = std::make_shared<std::string>();
        node->attributes = FILE_ATTRIBUTE_ARCHIVE; // a new file, as Windows makes it
    }
    children.push_back(std::move(node));
    return children.back().get();
}

void FsNode::RemoveChild(const FsNode *child)
{
    // Erasing the unique_ptr destroys the child and its whole subtree, so any pointer into them
    // now dangles. A pointer that is not a child removes nothing.
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [&](const std::unique_ptr<FsNode> &c) { return c.get() == child; }),
                   children.end());
}

// Recurses up to the root. With root "C:" and a child WINDOWS holding INF: the root gives "C:\",
// WINDOWS gives "C:\WINDOWS" and INF gives "C:\WINDOWS\INF". The separator is added only when the
// parent's path lacks one, which happens only for a root.
std::string FsNode::Path() const
{
    if (!parent)
        return name + "\\"; // a drive root is named "C:"
    std::string up = parent->Path();
    if (up.back() != '\\')
        up += '\\';
    return up + name;
}

static bool IsSeparator(char c) { return c == '\\' || c == '/'; }

static char UpperDrive(char c) { return UpperChar(c); }

// Split "rest" at separators into parts, applying "." and "..".
static void AddParts(const std::string &rest, std::vector<std::string> &parts)
{
    // The lambda ends a component. Given "a\.\b\..\c", parts becomes [a, c]; doubled separators
    // add nothing.
    std::string cur;
    auto flush = [&] {
        if (cur.empty() || cur == ".") {
        } else if (cur == "..") {
            // A ".." at the top is dropped, so a path can never climb above its drive's root.
            if (!parts.empty())
                parts.pop_back();
        } else {
            parts.push_back(cur);
        }
        cur.clear();
    };
    for (char c : rest) {
        if (IsSeparator(c))
            flush();
        else
            cur += c;
    }
    flush();
}

bool Machine::Parse(const std::string &path, PathParts &out) const
{
    // Fails only on an empty path. When a path does not name its drive, currentFolder's first
    // character is read as the drive letter and its text after two characters as the folders.
    out = PathParts();
    if (path.empty())
        return false;
    bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                    ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (hasDrive) {
        out.drive = UpperDrive(path[0]);
        // For example, with currentFolder "A:\SETUP", "A:x" gives A with [SETUP, x], but "C:x"
        // gives C with [x].
        std::string rest = path.substr(2);
        // "C:name" is relative to the drive's current folder: the current
        // folder when it is on that drive, else the root.
        if (!rest.empty() && !IsSeparator(rest[0]) && UpperDrive(currentFolder[0]) == out.drive)
            AddParts(currentFolder.substr(2), out.parts);
        AddParts(rest, out.parts);
        return true;
    }
    if (IsSeparator(path[0])) { // "\name": the root of the current drive
        out.drive = UpperDrive(currentFolder[0]);
        // The leading separator ends an empty component, so only the named parts are kept.
        AddParts(path, out.parts);
        return true;
    }
    out.drive = UpperDrive(currentFolder[0]);
    // A relative path is appended to the current folder's parts, so "..\y" from "A:\SETUP" gives A
    // with [y].
    AddParts(currentFolder.substr(2), out.parts);
    AddParts(path, out.parts);
    return true;
}

FsNode *Machine::Lookup(const PathParts &p) const
{
    auto d = drives.find(p.drive);
    if (d == drives.end())
        return nullptr;
    FsNode *node = d->second.get();
    for (const std::string &part : p.parts) {
        // A file in the middle of the path ends the walk. Empty parts give the drive root.
        if (!node->folder)
            return nullptr;
        node = node->Find(part);
        if (!node)
            return nullptr;
    }
    return node;
}

FsNode *Machine::LookupParent(const PathParts &p) const
{
    // A drive root has no holder. The last part itself need not exist, but its holder must be a
    // folder.
    if (p.parts.empty())
        return nullptr;
    PathParts up = p;
    up.parts.pop_back();
    FsNode *node = Lookup(up);
    return node && node->folder ? node : nullptr;
}

FsNode *Machine::Lookup(const std::string &path) const
{
    PathParts p;
    return Parse(path, p) ? Lookup(p) : nullptr;
}

FsNode *Machine::Drive(char letter, bool create)
{
    // Lower- and upper-case letters reach the same drive.
    letter = UpperDrive(letter);
    auto d = drives.find(letter);
    if (d != drives.end())
        return d->second.get();
    if (!create)
        return nullptr;
    auto root = std::make_unique<FsNode>();
    // The root has no parent, which Path relies on to end with "C:\".
    root->name = std::string(1, letter) + ":";
    root->folder = true;
    FsNode *r = root.get();
    drives[letter] = std::move(root);
    return r;
}

std::string Machine::SystemFolder() const
{
    if (systemFolder)
        return *systemFolder;
    // "C:\WINDOWS" gives "C:\WINDOWS\SYSTEM"; an empty windowsFolder gives just "SYSTEM".
    std::string w = windowsFolder;
    if (!w.empty() && w.back() != '\\')
        w += '\\';
    return w + "SYSTEM";
}


namespace {

// A drive's tree with bytes of its own.
std::unique_ptr<FsNode> CopyTree(const FsNode &from, FsNode *parent)
{
    auto node = std::make_unique<FsNode>();
    node->name = from.name;
    node->folder = from.folder;
    node->parent = parent;
    node->attributes = from.attributes;
    // Copies the bytes into a new string, so the two trees never share a file's data. A folder's
    // data stays null.
    if (from.data)
        node->data = std::make_shared<std::string>(*from.data);
    for (const auto &c : from.children)
        node->children.push_back(CopyTree(*c, node.get()));
    return node;
}

} // namespace

Machine::Machine(const Machine &other)
    : version(other.version), compat(other.compat), windowsFolder(other.windowsFolder),
      systemFolder(other.systemFolder), currentFolder(other.currentFolder), readOnlyMedia(other.readOnlyMedia),
      registry(other.registry), pci(other.pci), loadedIni(other.loadedIni), hadIni(other.hadIni),
      hadRegistry(other.hadRegistry), driveFolderNames(other.driveFolderNames),
      driveImageNames(other.driveImageNames)
{
    // Each root is copied with a null parent. Every other member uses its own copy.
    for (const auto &d : other.drives)
        drives[d.first] = CopyTree(*d.second, nullptr);
}

} // namespace sim
