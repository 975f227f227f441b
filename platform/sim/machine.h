// machine.h - the inside of the simulated PC, shared by the files of
// platform/sim/ (the Win32 calls, the dialog engine, the machine folders).
//
// Every Win32 call of the programs finds its PC through CurrentPc(), which
// Pc::Run and Pc::Invoke set for the length of a run.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ascii.h"
#include "registry.h"
#include "sim.h"

namespace sim {

// Error codes the sim uses beyond those of platform.h.
constexpr DWORD kErrorWriteProtect = 19;
constexpr DWORD kErrorSharingViolation = 32;
constexpr DWORD kErrorNotSameDevice = 17;
constexpr DWORD kErrorAlreadyExists = 183;
constexpr DWORD kErrorKeyDeleted = 1018;
constexpr DWORD kErrorNoSuchPrivilege = 1313;
constexpr DWORD kErrorInsufficientBuffer = 122;
constexpr DWORD kErrorInvalidData = 13;
constexpr DWORD kErrorInvalidUserBuffer = 1784;
constexpr DWORD kErrorInvalidWindowHandle = 1400;
constexpr DWORD kErrorResourceDataNotFound = 1812;

// ExitProcess throws this; Run and Invoke catch it.
struct ExitProcessSignal {
    UINT code;
};

// A fault that Windows ends the program for (Pc::Impl::Crash throws it);
// Run and Invoke catch it: the run ends with exit status 3.
struct CrashSignal {};

// The PC lost its power during a call (Pc::Impl::LosePower throws it); Run
// and Invoke catch it: nothing more of the program runs.
struct PowerCutSignal {};

// What GetCurrentProcess hands out, as Windows does.
constexpr uintptr_t kProcessPseudoHandle = uintptr_t(-1);

// The exit status of a run that ended in a crash, and of one the power
// cut short.
constexpr int kCrashExitStatus = 3;
constexpr int kPowerCutExitStatus = 4;

// Windows' error for a path too long for the call (OpenFile's 128).
constexpr DWORD kErrorFilenameExcedRange = 206;

// One folder or file of a drive.
struct FsNode {
    std::string name;  // as created: case kept
    bool folder = false;
    std::shared_ptr<std::string> data;            // a file's bytes
    std::vector<std::unique_ptr<FsNode>> children; // a folder's entries
    FsNode *parent = nullptr;
    DWORD attributes = 0;  // a file's FILE_ATTRIBUTE_* bits (READONLY, ARCHIVE, ...)

    bool ReadOnly() const { return (attributes & FILE_ATTRIBUTE_READONLY) != 0; }

    FsNode *Find(const std::string &childName) const; // ignoring case
    FsNode *AddChild(const std::string &childName, bool isFolder);
    void RemoveChild(const FsNode *child);
    std::string Path() const; // "C:\WINDOWS\INF", "A:\" for a drive root
};

// A path taken apart: the drive letter (upper case) and its components,
// "." and ".." already applied, empty components dropped.
struct PathParts {
    char drive = 0;
    std::vector<std::string> parts;
};

// One scripted answer: the value to act on ("yes", "1025", ...), the word
// the user wrote ("now" for 1025 and 1027) and its place in the list (1..).
struct Answer {
    std::string value;
    std::string written;
    int position = 0;
};

struct OpenFileHandle {
    std::shared_ptr<std::string> data;
    size_t pos = 0;
    bool canRead = false;
    bool canWrite = false;
    bool probe = false; // OpenFile(OF_EXIST): already closed, nothing held
};

struct Pc::Impl {
    // --- the machine ---
    Version version = Version::Win98;
    // An NT kernel running the program in a Windows 95/98 compatibility
    // mode: GetVersion reports this version, everything else stays NT's.
    std::optional<Version> compat;
    std::string windowsFolder = "C:\\WINDOWS";
    std::optional<std::string> systemFolder; // default <windows>\SYSTEM
    std::string currentFolder = "A:\\";
    std::map<char, std::unique_ptr<FsNode>> drives; // 'A'..'Z'
    std::map<char, Medium> readOnlyMedia;           // the drives that can't be written
    Registry registry;
    std::map<DWORD, DWORD> pci; // config address of register 0 -> vendor | device << 16

    // --- the user ---
    std::vector<Answer> answers;
    size_t nextAnswer = 0;
    bool interactive = false;
    std::ostream *terminalOut;
    std::istream *terminalIn;

    // --- failures ---
    std::vector<Failure> failures;
    int failNthIo = 0;
    DWORD failNthIoError = ERROR_ACCESS_DENIED;
    int powerCutAt = 0;        // the call of a run during which the power goes; 0: never

    // --- one run ---
    const Program *program = nullptr;
    std::map<std::string, int> callCounts;
    int ioCalls = 0;
    int systemCalls = 0;       // every call through the system interface
    bool logCalls = false;     // keep callLog (Pc::KeepCallLog)
    std::vector<std::string> callLog;
    bool powerGoing = false;   // the call under way is the one the power goes in
    std::string powerCutCall;  // ... and its name
    DWORD lastError = 0;
    int pciWrites = 0, pciReads = 0;
    DWORD lastPciAddress = 0;
    uint64_t simulatedMs = 0;
    std::vector<Event> events;
    uintptr_t nextHandle = 0x100;
    std::map<uintptr_t, OpenFileHandle> fileHandles;
    std::map<uintptr_t, std::string> keyHandles; // full key path
    std::set<uintptr_t> tokenHandles;
    std::map<uintptr_t, DWORD> tokenAccess; // the access each token was opened with
    bool shutdownPrivilege = false;          // enabled on a token of this process (NT)
    std::string commandLine;                 // what GetCommandLineA hands out
    std::map<std::string, int> libraryLoads; // system DLL (upper case) -> LoadLibraryA count
    std::map<uintptr_t, std::vector<DWORD>> deviceLists; // Setup API list -> PCI addresses

    // --- the change journal of a run ---
    // Each file the run makes, opens for writing or deletes, as it was
    // before the first of these (by lower-cased path); the registry keeps
    // its deleted trees itself (Registry::OpenJournal).
    struct FileBefore {
        std::string path; // as it was named then
        bool existed = false;
        size_t size = 0;
        size_t hash = 0;
        std::optional<std::string> bytes; // only when keeping changes
    };
    bool journalOpen = false;
    bool keepChanges = false;
    std::map<std::string, FileBefore> fileJournal;
    // Called before a file is made, opened for writing, copied over or deleted.
    void WillChangeFile(const PathParts &p);

    // Every call that writes, makes or deletes a file, or changes its
    // attributes, asks this first about each path it would change: true,
    // with the last error set, when the path's drive holds a medium that
    // can't be written.
    bool WriteRefused(const PathParts &p);

    // --- machine folder bookkeeping (for SaveFolder) ---
    std::string loadedIni;      // the settings as loaded, in the form SaveFolder writes
    bool hadIni = false;
    bool hadRegistry = false;   // registry.reg was there (it is rewritten when the registry changed)
    std::map<char, std::string> driveFolderNames; // 'C' -> "drive_c"
    std::map<char, std::string> driveImageNames;  // 'A' -> "drive_a.img": loaded, never saved

    Impl();

    // Counting and failure injection: every Win32 call of the sim comes
    // here first. Returns true when the call must fail; the last error is
    // then set. io marks the file and registry calls, which share one
    // counter (FailNthIoCall). When the power goes during this call, a
    // call that writes file data (writesData) is told so through
    // powerGoing: it writes half of its bytes and then calls LosePower;
    // any other call has not happened, and LosePower is called here.
    bool Enter(const char *call, bool io, bool writesData = false);
    // The power is gone: nothing more of the program runs.
    [[noreturn]] void LosePower();
    void SetLastError(DWORD e) { lastError = e; }
    // Fail a call: set the last error and hand back what the call returns then.
    template <typename T> T Refuse(DWORD error, T result)
    {
        lastError = error;
        return result;
    }

    // The next scripted answer, if any is left.
    std::optional<Answer> TakeAnswer();
    // Add a transcript event; the caller may fill in the rest of it.
    Event &Record(const std::string &kind, const std::string &line);
    // End the run as Windows ends a program that faults: a "crash" event
    // ("crash " + what), the changes made so far kept, exit status 3.
    [[noreturn]] void Crash(const std::string &what);

    // The NT family's kernel, whatever version it reports.
    bool NtKernel() const { return version == Version::NT; }

    // Paths.
    bool Parse(const std::string &path, PathParts &out) const;
    FsNode *Lookup(const PathParts &p) const;       // nullptr when missing
    FsNode *LookupParent(const PathParts &p) const; // the folder that holds p's last part
    FsNode *Lookup(const std::string &path) const;
    FsNode *Drive(char letter, bool create);
    std::string SystemFolder() const;

    // Registry handles.
    RegKey *KeyOf(HKEY h, LONG *error);
    HKEY NewKeyHandle(const std::string &fullPath);

    uintptr_t NewHandle() { uintptr_t h = nextHandle; nextHandle += 4; return h; }
    bool FileIsOpen(const std::shared_ptr<std::string> &data) const;

    // Per-run reset: counters, handles, events.
    void BeginRun(const Program *p);
};

// The PC the running program works on; throws std::logic_error when a
// Win32 call comes outside Pc::Run or Pc::Invoke.
Pc::Impl &CurrentPc();
// The same, or nullptr outside a run: for the string functions, which
// tests also call on their own.
Pc::Impl *RunningPc();

// wsprintfA's formatting, without the call's bookkeeping (the emulator
// formats a program's call piece by piece with it).
int FormatText(char *out, const char *format, va_list args);

// What the dialog engine needs of the running program and the person.
inline std::optional<Answer> TakeAnswer() { return CurrentPc().TakeAnswer(); }
inline bool Interactive() { return CurrentPc().interactive; }
inline Event &RecordEvent(const std::string &kind, const std::string &line) { return CurrentPc().Record(kind, line); }
inline const unsigned char *ProgramResources() {
    const Program *p = CurrentPc().program;
    return p ? p->resources : nullptr;
}
inline size_t ProgramResourcesSize() {
    const Program *p = CurrentPc().program;
    return p ? p->resourcesSize : 0;
}

// The instance handle that Run passes to the entry point (and that
// GetModuleHandleA(NULL) returns).
HINSTANCE ProgramInstance();

// Transcript quoting: "text" with \\ \" \t \n \r \xHH; Quote(nullptr) is null.
std::string Quote(const std::string &text);
std::string Quote(const char *text);

} // namespace sim
