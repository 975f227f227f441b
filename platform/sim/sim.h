// sim.h - the simulated Windows 9x PC: what tests and the host programs use.
//
// A Pc holds a registry, drives as in-memory folders and files, the PCI
// configuration space of bus 0..255, a Windows version and folders, the
// scripted answers for message boxes and the completion dialog, and the
// failures to inject. Run() executes one program's entry point on it and
// returns what the user would have seen (the transcript) and the exit code;
// ExitProcess inside the program returns control to Run().
//
// Paths are Windows paths ("C:\WINDOWS\INF\MSHDC.INF"); they resolve
// ignoring case, component by component, and a new file or folder takes
// the case the program (or the test) wrote. Registry paths are written with
// their root: "HKEY_LOCAL_MACHINE\Enum\PCI".
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform.h"

namespace sim {

enum class Version { Win95, Win98, NT };

// A program that the sim can run: its entry point and its compiled
// resources (the .res file that windres made from its .rc script, or a
// whole PE executable, whose resource section holds them).
struct Program {
    const char *name; // "idesetup" or "ideremove"
    int (*winMain)(HINSTANCE, HINSTANCE, LPSTR, int);
    const unsigned char *resources;
    size_t resourcesSize;
    void (*resetState)(); // zero the program-wide variables (ProgramState) before a run
};

// A registry value as stored: its type and its raw bytes.
struct Value {
    DWORD type = REG_SZ;
    std::string data; // raw bytes; a REG_SZ holds its terminating NUL
};
Value Sz(const std::string &text);  // REG_SZ with the NUL added
Value Dword(DWORD v);
Value Binary(const std::string &bytes);

// One event the user (or a debugger) would have seen, in order. Each
// renders as one transcript line, for example
//   message-box caption="Orv IDE Driver Setup" text="Are you sure ..." buttons=yes-no answer=yes
struct Event {
    std::string kind;  // message-box, dialog, debug-output, sleep, restart, exit, crash
    std::string line;  // the rendered transcript line
    // A message box: its text, its buttons ("yes-no") and the answer it
    // took; the dialog: its caption and its clicks ("1026,1027").
    // unanswered: no one gave that answer; the scripted ones had run out
    // where no one could be asked, and the box took its first button or
    // the dialog its default one.
    std::string text;
    std::string buttons;
    std::string answer;
    bool unanswered = false;
};

struct RegKey;

// A file a run created, modified or deleted, as its change line names it.
// The bytes are there when the PC keeps changes (Pc::KeepChanges).
struct FileChange {
    enum Kind { Created, Modified, Deleted };
    Kind kind = Modified;
    std::string path;
    std::optional<std::string> before; // the bytes before the run (not for a created file)
    std::optional<std::string> after;  // the bytes after it (not for a deleted file)
};

// The topmost key of a tree a run deleted. When the PC keeps changes the
// tree rides along as it was when deleted.
struct KeyDeletion {
    std::string path;
    const RegKey *tree = nullptr;
    std::shared_ptr<const void> owner; // keeps the tree
    // The tree's keys and values as REGEDIT4 sections ("" when not kept).
    std::string Regedit4() const;
};

// The call during which the PC lost its power (Pc::CutPowerAt).
struct PowerCut {
    int call = 0;          // its number among the run's system calls, from 1
    std::string function;  // its Win32 name
    std::string Line() const; // "power-cut call=N function=NAME"
};

struct RunResult {
    int exitCode = 0;           // the program's exit code (3 after a crash, 4 after a power cut)
    bool exitedViaExitProcess = false;
    bool crashed = false;       // ended by a fault, as Windows ends a crashed program
    std::optional<PowerCut> powerCut; // ended by a power cut
    std::vector<Event> events;  // message boxes, dialog, debug output, ...
    std::vector<std::string> changes; // "change deleted key PATH", ...
    std::vector<FileChange> files;    // what the file change lines tell, in their order
    std::vector<KeyDeletion> deletedKeys; // what the key change lines tell, in their order
    // Events, then changes, then the power-cut line if any; one line each,
    // "\n" after each.
    std::string Transcript() const;
    std::vector<std::string> Lines(const std::string &kind) const; // lines of one kind
};

// An error in the machine's description or in the answers: a usage or
// machine error, which the host programs report with exit status 2. One
// inside a file names the file and the line, so that it can be told in
// the GNU form "FILE:LINE: message".
struct MachineError {
    MachineError(std::string what, std::string inFile = {}, int atLine = 0)
        : message(std::move(what)), file(std::move(inFile)), line(atLine)
    {
    }
    std::string message; // what is wrong
    std::string file;    // the file it is in; "" for none (or a text given in memory)
    int line = 0;        // its line in that text, from 1; 0 for the text as a whole
};
// "FILE:LINE: message", "FILE: message", "line LINE: message" or the message.
std::string Located(const MachineError &e);

// A call to make fail. The call named `call` (the Win32 name, for example
// "CopyFileA", "RegDeleteKeyA", "ExitWindowsEx") fails on its nth call
// (counted from 1 within one Run; 0 means every call) and sets the last
// error to `error`.
struct Failure {
    std::string call;
    int nth = 0;
    DWORD error = ERROR_ACCESS_DENIED;
};

// What a drive holds that can't be written. A call that would write there
// (a file opened for writing or made, a copy onto it, a rename, a delete,
// an attribute change) fails as Windows 95/98 fail it: with ERROR_WRITE_PROTECT
// (19) on a write-protected floppy, with ERROR_ACCESS_DENIED (5) on a CD.
enum class Medium { WriteProtectedFloppy, Cd };

class Pc {
public:
    Pc();  // an empty Windows 98 PC: C:\WINDOWS, C:\WINDOWS\SYSTEM, current A:\ (folders created)
    // A copy of the PC as it stands between runs: the machine, the answers
    // still to come, the failures to inject; changes to one leave the other
    // as it was.
    Pc(const Pc &other);
    Pc &operator=(const Pc &) = delete;
    ~Pc();

    // --- Building the PC ---
    void SetVersion(Version v);
    // On an NT PC, run programs in a Windows 95 or 98 compatibility mode:
    // GetVersion reports that version, everything else stays NT's.
    // std::nullopt turns it off.
    void SetCompatibilityMode(std::optional<Version> mode);
    void SetWindowsFolder(const std::string &path);  // GetWindowsDirectoryA
    void SetSystemFolder(const std::string &path);   // GetSystemDirectoryA
    void SetCurrentFolder(const std::string &path);  // GetCurrentDirectoryA
    void AddFolder(const std::string &path);         // with missing parents
    void AddFile(const std::string &path, const std::string &bytes); // parents created
    void RemoveFile(const std::string &path);
    // A file's read-only attribute (a file without write permission in a
    // machine folder is read-only on the PC).
    void SetReadOnly(const std::string &path, bool readOnly = true);
    bool ReadOnly(const std::string &path) const;
    // A drive (made if missing) that holds a read-only medium.
    void SetReadOnlyMedium(char drive, Medium medium);
    // The folders and files of a disk image (read with mtools or xorriso,
    // see diskimage.h) in place of what the drive held, as a medium that
    // can't be written: a floppy image a write-protected floppy, keeping
    // the attributes its files have there; a CD image a CD, every file
    // FILE_ATTRIBUTE_READONLY. Throws MachineError.
    void LoadDiskImage(char drive, const std::string &imageFile, Medium medium);
    void AddKey(const std::string &path);            // with missing parents
    void SetValue(const std::string &keyPath, const std::string &name, const Value &v); // key created; "" is the default value
    void LoadRegistry(const std::string &regedit4Text); // merge a REGEDIT4 text; throws MachineError with the line
    void AddPciDevice(int bus, int device, int function, uint16_t vendor, uint16_t deviceId);

    // Load a machine folder (machine.ini, registry.reg, drive_<letter>/,
    // drive_a.img or drive_b.img for a floppy, drive_<letter>.iso for a CD);
    // throws MachineError (naming the file and line of a malformed one).
    // Save writes the PC back into such a folder:
    // changed, created and deleted files, and registry.reg when the
    // registry changed (or the folder had one); never an image.
    void LoadFolder(const std::string &dir);
    void SaveFolder(const std::string &dir) const;

    // --- Scripting the user ---
    // Answers in order: "yes", "no", "ok" for message boxes; "1025", "1026",
    // "1027", "cancel", "now", "later" for the dialog. When they run out a
    // box takes its first button and the dialog gets 1027 (or, when
    // interactive is set, the person at the terminal is asked: Enter takes
    // the box's first button or the dialog's default one, the end of the
    // input the safe choice: a box's Cancel, No or Abort, the dialog's
    // cancel).
    void SetAnswers(const std::vector<std::string> &answers);
    // The answers of the list that the last Run left unused, as written.
    std::vector<std::string> UnusedAnswers() const;
    void SetInteractive(bool interactive);
    // Where an interactive run draws its boxes and reads the person's
    // choices (std::cin and std::cout unless set).
    void SetTerminal(std::istream &in, std::ostream &out);

    // Keep, for each run, the bytes of every file it changes from before
    // and after, and every key tree it deletes (RunResult::files and
    // deletedKeys), for a diff. Off by default: a run then keeps no more
    // than its change lines need.
    void KeepChanges(bool keep);

    // --- Failures ---
    void Fail(const Failure &f);
    // Fail the nth call of any file or registry operation (CreateFileA,
    // ReadFile, WriteFile, CloseHandle, CopyFileA, DeleteFileA, OpenFile,
    // GetFileAttributesA, SetFileAttributesA, RegOpenKeyExA, RegEnumKeyExA,
    // RegQueryValueExA, RegDeleteKeyA);
    // 0 turns it off.
    void FailNthIoCall(int nth, DWORD error = ERROR_ACCESS_DENIED);
    int IoCallCount() const; // file and registry calls of the last Run
    // Cut the power during the nth call of the next runs through the system
    // interface (every function platform.h declares counts, from 1; 0
    // turns it off). A call that writes file data (WriteFile, CopyFileA)
    // has written the first half of its bytes, rounded down; any other call
    // has not happened; what earlier calls did stays. Nothing more of the
    // program runs: the run ends with exit status 4 and
    // RunResult::powerCut set. An nth beyond the run's last call changes
    // nothing.
    void CutPowerAt(int nth);
    int SystemCallCount() const; // calls through the system interface in the last Run
    // Keep the name of every call through the system interface of each run,
    // in order: CallLog()[n - 1] is the call a power cut at n cuts short.
    void KeepCallLog(bool keep);
    const std::vector<std::string> &CallLog() const;
    void ClearFailures();    // forget every Fail, FailNthIoCall and CutPowerAt
    // How often the call named (the Win32 name) was made in the last Run.
    int CallCount(const std::string &call) const;

    // --- Running ---
    // Run a program's entry point with this command-line tail. The
    // program-wide state is reset first.
    RunResult Run(const Program &program, const std::string &tail);
    // Run any code on this PC (for unit tests of single operations),
    // catching ExitProcess; the program's resources are those given.
    RunResult Invoke(const std::function<void()> &body, const Program *program = nullptr);

    // --- Looking at the PC ---
    std::optional<std::string> File(const std::string &path) const;
    bool HasFolder(const std::string &path) const;
    bool HasKey(const std::string &path) const;
    std::optional<Value> GetValue(const std::string &keyPath, const std::string &name) const;
    std::vector<std::string> Subkeys(const std::string &path) const; // in creation order (Windows 95/98's enumeration order)
    std::string ExportRegistry() const; // REGEDIT4 text, every key a section
    std::vector<std::string> Files() const; // every file path, sorted
    std::vector<std::string> Keys() const;  // every key path with its root, depth first
    // Handles the program still holds open: files (an OF_EXIST probe holds
    // none) and registry keys.
    int OpenFiles() const;
    int OpenKeys() const;

    // Port accesses of the last Run (or since the last ResetPortCounts).
    int PciAddressWrites() const;
    int PciDataReads() const;
    DWORD LastPciAddress() const;
    void ResetPortCounts();

    // The inside, for the platform layer (the emulator); tests and tools
    // keep to the functions above.
    struct Impl;
    Impl &impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace sim
