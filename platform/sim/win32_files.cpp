// win32_files.cpp - the file calls of KERNEL32 over the simulated drives.
#include "pcimpl.h"

#include <cstring>

using namespace sim;

namespace {

// Resolve the folder that is to hold a file; sets the last error and
// returns nullptr when it is missing.
FsNode *ParentFolder(Pc::Impl &pc, const char *path, PathParts &parts)
{
    if (!path || !pc.machine.Parse(path, parts) || parts.parts.empty())
        return pc.run.Refuse(path ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER, nullptr);
    FsNode *folder = pc.machine.LookupParent(parts);
    if (!folder)
        pc.run.SetLastError(ERROR_PATH_NOT_FOUND);
    return folder;
}

// The folder that holds what a call names, once the call is counted, and
// in *entry what the folder holds under that name (nullptr for nothing);
// nullptr, and the call fails, when it is made to fail or the folder is
// missing.
FsNode *FolderOfCall(const char *call, const char *path, PathParts &parts, FsNode **entry)
{
    Pc::Impl &pc = CurrentPc();
    *entry = nullptr;
    if (pc.run.Enter(call, true))
        return nullptr;
    FsNode *folder = ParentFolder(pc, path, parts);
    if (folder)
        *entry = folder->Find(parts.parts.back());
    return folder;
}

HANDLE ToHandle(uintptr_t h) { return reinterpret_cast<HANDLE>(h); }

OpenFileHandle *FindHandle(Pc::Impl &pc, HANDLE h)
{
    auto it = pc.run.fileHandles.find(reinterpret_cast<uintptr_t>(h));
    if (it == pc.run.fileHandles.end() || it->second.probe)
        return nullptr;
    return &it->second;
}

constexpr DWORD kCreateNew = 1, kOpenAlways = 4, kTruncateExisting = 5;

} // namespace

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile)
{
    Pc::Impl &pc = CurrentPc();
    PathParts parts;
    FsNode *file;
    FsNode *folder = FolderOfCall("CreateFileA", lpFileName, parts, &file);
    if (!folder)
        return INVALID_HANDLE_VALUE;
    if (file && file->folder)
        return pc.run.Refuse(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    DWORD d = dwCreationDisposition;
    if (d != CREATE_ALWAYS && d != OPEN_EXISTING && d != kCreateNew && d != kOpenAlways &&
        d != kTruncateExisting) {
        pc.run.SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (!file && (d == OPEN_EXISTING || d == kTruncateExisting))
        return pc.run.Refuse(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    if (file && d == kCreateNew)
        return pc.run.Refuse(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
    bool overwrites = d == CREATE_ALWAYS || d == kTruncateExisting;
    if (file && file->ReadOnly() && (overwrites || (dwDesiredAccess & GENERIC_WRITE)))
        return pc.run.Refuse(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    bool writes = !file || (dwDesiredAccess & GENERIC_WRITE) || overwrites;
    if (writes && pc.WriteRefused(parts))
        return INVALID_HANDLE_VALUE;
    if (writes)
        pc.WillChangeFile(parts);
    DWORD error = ERROR_SUCCESS;
    if (file) {
        if (d == CREATE_ALWAYS || d == kOpenAlways)
            error = kErrorAlreadyExists;
        if (d == CREATE_ALWAYS || d == kTruncateExisting)
            file->data->clear();
    } else {
        file = folder->AddChild(parts.parts.back(), false);
    }
    OpenFileHandle h;
    h.data = file->data;
    h.canRead = (dwDesiredAccess & GENERIC_READ) != 0;
    h.canWrite = (dwDesiredAccess & GENERIC_WRITE) != 0;
    uintptr_t id = pc.run.NewHandle();
    pc.run.fileHandles[id] = h;
    pc.run.SetLastError(error);
    return ToHandle(id);
}

// The open file a read or write goes to, with *count set to 0 first;
// nullptr, and the call fails, when it is made to fail, the handle is no
// open file or the file was not opened for that.
static OpenFileHandle *FileOfCall(const char *call, HANDLE hFile, bool write, LPDWORD count)
{
    Pc::Impl &pc = CurrentPc();
    if (count)
        *count = 0;
    if (pc.run.Enter(call, true, write))
        return nullptr;
    OpenFileHandle *h = FindHandle(pc, hFile);
    if (!h)
        return pc.run.Refuse(ERROR_INVALID_HANDLE, nullptr);
    return (write ? h->canWrite : h->canRead) ? h : pc.run.Refuse(ERROR_ACCESS_DENIED, nullptr);
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped)
{
    OpenFileHandle *h = FileOfCall("ReadFile", hFile, false, lpNumberOfBytesRead);
    if (!h)
        return FALSE;
    size_t n = 0;
    if (h->pos < h->data->size())
        n = std::min<size_t>(nNumberOfBytesToRead, h->data->size() - h->pos);
    if (n)
        std::memcpy(lpBuffer, h->data->data() + h->pos, n);
    h->pos += n;
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = DWORD(n);
    return TRUE;
}

// A write that the power cuts short has put down the first half of its
// bytes.
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped)
{
    Pc::Impl &pc = CurrentPc();
    OpenFileHandle *h = FileOfCall("WriteFile", hFile, true, lpNumberOfBytesWritten);
    DWORD n = pc.run.powerGoing ? nNumberOfBytesToWrite / 2 : nNumberOfBytesToWrite;
    if (h) {
        std::string &d = *h->data;
        if (d.size() < h->pos)
            d.resize(h->pos, '\0');
        d.replace(h->pos, std::min<size_t>(n, d.size() - h->pos), static_cast<const char *>(lpBuffer), n);
        h->pos += n;
    }
    if (pc.run.powerGoing)
        pc.run.LosePower();
    if (!h)
        return FALSE;
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = n;
    return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE hObject)
{
    Pc::Impl &pc = CurrentPc();
    if (pc.run.Enter("CloseHandle", true))
        return FALSE;
    uintptr_t id = reinterpret_cast<uintptr_t>(hObject);
    if (FindHandle(pc, hObject)) {
        pc.run.fileHandles.erase(id);
        return TRUE;
    }
    if (pc.run.tokenHandles.erase(id))
        return TRUE;
    pc.run.SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

// The file a copy or a rename takes, and the folder that is to hold its
// new name; false, and the call fails, when a folder or the file is
// missing, or the file is a folder.
static bool SourceAndDestination(Pc::Impl &pc, LPCSTR source, LPCSTR destination, PathParts &from,
                                 PathParts &to, FsNode **file, FsNode **toFolder)
{
    FsNode *fromFolder = ParentFolder(pc, source, from);
    if (!fromFolder)
        return false;
    *file = fromFolder->Find(from.parts.back());
    if (!*file)
        return pc.run.Refuse(ERROR_FILE_NOT_FOUND, false);
    if ((*file)->folder)
        return pc.run.Refuse(ERROR_ACCESS_DENIED, false);
    *toFolder = ParentFolder(pc, destination, to);
    return *toFolder != nullptr;
}

// The copy itself: 1 when the destination holds the source's bytes (only
// the first half of them when the power goes during the copy).
static BOOL CopyFileBytes(Pc::Impl &pc, LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists)
{
    PathParts from, to;
    FsNode *source, *toFolder;
    if (!SourceAndDestination(pc, lpExistingFileName, lpNewFileName, from, to, &source, &toFolder))
        return FALSE;
    FsNode *target = toFolder->Find(to.parts.back());
    if (target && target->folder)
        return pc.run.Refuse(ERROR_ACCESS_DENIED, FALSE);
    if (target && bFailIfExists)
        return pc.run.Refuse(ERROR_FILE_EXISTS, FALSE);
    if (target == source)
        return TRUE;
    if (target && target->ReadOnly())
        return pc.run.Refuse(ERROR_ACCESS_DENIED, FALSE);
    if (pc.WriteRefused(to))
        return FALSE;
    if (target && pc.run.FileIsOpen(target->data))
        return pc.run.Refuse(kErrorSharingViolation, FALSE);
    pc.WillChangeFile(to);
    if (!target)
        target = toFolder->AddChild(to.parts.back(), false);
    std::string bytes = *source->data;
    if (pc.run.powerGoing)
        bytes.resize(bytes.size() / 2);
    *target->data = bytes;
    target->attributes = source->attributes; // the copy carries the source's attributes
    return TRUE;
}

BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists)
{
    Pc::Impl &pc = CurrentPc();
    if (pc.run.Enter("CopyFileA", true, true))
        return FALSE;
    BOOL copied = CopyFileBytes(pc, lpExistingFileName, lpNewFileName, bFailIfExists);
    if (pc.run.powerGoing)
        pc.run.LosePower();
    return copied;
}

// A rename within a drive: a file keeps its bytes and attributes under the
// new name, in the same or another folder. The destination must not exist.
BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName)
{
    Pc::Impl &pc = CurrentPc();
    if (pc.run.Enter("MoveFileA", true))
        return FALSE;
    PathParts from, to;
    FsNode *file, *toFolder;
    if (!SourceAndDestination(pc, lpExistingFileName, lpNewFileName, from, to, &file, &toFolder))
        return FALSE;
    if (to.drive != from.drive)
        return pc.run.Refuse(kErrorNotSameDevice, FALSE);
    if (toFolder->Find(to.parts.back()))
        return pc.run.Refuse(kErrorAlreadyExists, FALSE);
    if (pc.WriteRefused(from)) // both names are on the one drive
        return FALSE;
    if (pc.run.FileIsOpen(file->data))
        return pc.run.Refuse(kErrorSharingViolation, FALSE);
    pc.WillChangeFile(from);
    pc.WillChangeFile(to);
    FsNode *moved = toFolder->AddChild(to.parts.back(), false);
    moved->data = file->data;
    moved->attributes = file->attributes;
    file->parent->RemoveChild(file);
    return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName)
{
    PathParts parts;
    FsNode *file;
    if (!FolderOfCall("DeleteFileA", lpFileName, parts, &file))
        return FALSE;
    Pc::Impl &pc = CurrentPc();
    if (!file)
        return pc.run.Refuse(ERROR_FILE_NOT_FOUND, FALSE);
    if (file->folder || file->ReadOnly())
        return pc.run.Refuse(ERROR_ACCESS_DENIED, FALSE);
    if (pc.WriteRefused(parts))
        return FALSE;
    if (pc.run.FileIsOpen(file->data))
        return pc.run.Refuse(kErrorSharingViolation, FALSE);
    pc.WillChangeFile(parts);
    file->parent->RemoveChild(file);
    return TRUE;
}

// The file or folder an attribute call names, and in *parts its path;
// nullptr, and the call fails, when it is made to fail or nothing is there.
static FsNode *NodeOfCall(const char *call, LPCSTR path, PathParts &parts)
{
    Pc::Impl &pc = CurrentPc();
    if (pc.run.Enter(call, true))
        return nullptr;
    FsNode *node = path && pc.machine.Parse(path, parts) ? pc.machine.Lookup(parts) : nullptr;
    if (node)
        return node;
    return pc.run.Refuse(path && pc.machine.LookupParent(parts) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND, nullptr);
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName)
{
    PathParts parts;
    FsNode *node = NodeOfCall("GetFileAttributesA", lpFileName, parts);
    if (!node)
        return INVALID_FILE_ATTRIBUTES;
    if (node->folder)
        return FILE_ATTRIBUTE_DIRECTORY;
    return node->attributes ? node->attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes)
{
    PathParts parts;
    FsNode *node = NodeOfCall("SetFileAttributesA", lpFileName, parts);
    if (!node || CurrentPc().WriteRefused(parts))
        return FALSE;
    // Read-only, hidden, system and archive are a file's own; NORMAL means none.
    if (!node->folder)
        node->attributes = dwFileAttributes & 0x27u;
    return TRUE;
}

HFILE WINAPI OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle)
{
    Pc::Impl &pc = CurrentPc();
    if (lpReOpenBuff) {
        std::memset(lpReOpenBuff, 0, sizeof *lpReOpenBuff);
        lpReOpenBuff->cBytes = BYTE(sizeof *lpReOpenBuff);
    }
    auto fail = [&](DWORD e) {
        pc.run.SetLastError(e);
        if (lpReOpenBuff)
            lpReOpenBuff->nErrCode = WORD(e);
        return HFILE_ERROR;
    };
    if (pc.run.Enter("OpenFile", true))
        return fail(pc.run.lastError);
    // The reopen record holds a path of at most 127 characters, and Windows
    // refuses a longer one before it looks at the disk.
    if (lpFileName && std::strlen(lpFileName) >= sizeof lpReOpenBuff->szPathName)
        return fail(kErrorFilenameExcedRange);
    PathParts parts;
    FsNode *folder = ParentFolder(pc, lpFileName, parts);
    if (!folder)
        return fail(pc.run.lastError);
    FsNode *file = folder->Find(parts.parts.back());
    if (!file)
        return fail(ERROR_FILE_NOT_FOUND);
    if (file->folder)
        return fail(ERROR_ACCESS_DENIED);
    if (lpReOpenBuff) {
        std::string full = file->Path();
        std::strncpy(lpReOpenBuff->szPathName, full.c_str(), sizeof lpReOpenBuff->szPathName - 1);
        lpReOpenBuff->fFixedDisk = full[0] != 'A' && full[0] != 'B' && !pc.machine.readOnlyMedia.count(full[0]);
    }
    OpenFileHandle h;
    h.data = file->data;
    h.canRead = true;
    h.probe = (uStyle & OF_EXIST) != 0; // the file is opened and closed at once
    uintptr_t id = pc.run.NewHandle();
    if (h.probe)
        return HFILE(id); // already closed, as Windows does: _lclose of it fails
    pc.run.fileHandles[id] = h;
    return HFILE(id);
}

HFILE WINAPI _lclose(HFILE hFile)
{
    Pc::Impl &pc = CurrentPc();
    pc.run.Enter("_lclose", false);
    if (pc.run.fileHandles.erase(uintptr_t(hFile)))
        return 0;
    pc.run.SetLastError(ERROR_INVALID_HANDLE);
    return HFILE_ERROR;
}
