// runstate.h - one run of a program on the simulated PC: the answers
// scripted for it, the failures and the power cut to inject, what every
// call counts, the transcript, the handles the program holds and the
// journal of the files it changes. Pc::Run starts it afresh (Reset).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim.h"

namespace sim {

// ExitProcess throws this; Run and Invoke catch it.
struct ExitProcessSignal {
    UINT code;
};

// A fault that Windows ends the program for (RunState::Crash throws it);
// Run and Invoke catch it: the run ends with exit status 3.
struct CrashSignal {};

// The PC lost its power during a call (RunState::LosePower throws it); Run
// and Invoke catch it: nothing more of the program runs.
struct PowerCutSignal {};

// The exit status of a run that ended in a crash, and of one the power
// cut short.
constexpr int kCrashExitStatus = 3;
constexpr int kPowerCutExitStatus = 4;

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

// A file the run makes, opens for writing or deletes, as it was before the
// first of these.
struct FileBefore {
    std::string path; // as it was named then
    bool existed = false;
    size_t size = 0;
    size_t hash = 0;
    std::optional<std::string> bytes; // only when keeping changes
};

struct RunState {
    // --- set before a run, kept from run to run ---
    std::vector<Answer> answers;
    size_t nextAnswer = 0;
    std::vector<Failure> failures;
    int failNthIo = 0;
    DWORD failNthIoError = ERROR_ACCESS_DENIED;
    int powerCutAt = 0;        // the call of a run during which the power goes; 0: never
    bool logCalls = false;     // keep callLog (Pc::KeepCallLog)
    bool keepChanges = false;  // keep the bytes and trees a run changes

    // --- one run ---
    const Program *program = nullptr;
    std::map<std::string, int> callCounts;
    int ioCalls = 0;
    int systemCalls = 0;       // every call through the system interface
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

    // The change journal: each file the run makes, opens for writing or
    // deletes, as it was before the first of these (by lower-cased path);
    // the registry keeps its deleted trees itself (Registry::OpenJournal).
    bool journalOpen = false;
    std::map<std::string, FileBefore> fileJournal;

    // Start a run of the program: counters, handles, events and the
    // journal afresh; what is set before a run stays.
    void Reset(const Program *p);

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

    uintptr_t NewHandle()
    {
        uintptr_t h = nextHandle;
        nextHandle += 4;
        return h;
    }
    bool FileIsOpen(const std::shared_ptr<std::string> &data) const;
};

} // namespace sim
