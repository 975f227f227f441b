// pcimpl.h - the inside of the simulated PC, shared by the files of
// platform/sim/ (the Win32 calls, the dialog engine, the machine folders)
// and the emulator: the machine (machine.h), the run (runstate.h) and the
// person at the terminal (person.h), and what a call does that spans them.
//
// Every Win32 call of the programs finds its PC through CurrentPc(), which
// Pc::Run and Pc::Invoke set for the length of a run.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <optional>
#include <string>

#include "machine.h"
#include "person.h"
#include "registry.h"
#include "runstate.h"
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
// Windows' error for a path too long for the call (OpenFile's 128).
constexpr DWORD kErrorFilenameExcedRange = 206;

// What GetCurrentProcess hands out, as Windows does.
constexpr uintptr_t kProcessPseudoHandle = uintptr_t(-1);

struct Pc::Impl {
    Machine machine;
    RunState run;
    Person person;

    // A file is about to be made, opened for writing, copied over, renamed
    // or deleted: the journal notes what it was first.
    void WillChangeFile(const PathParts &p);

    // Every call that writes, makes or deletes a file, or changes its
    // attributes, asks this first about each path it would change: true,
    // with the last error set, when the path's drive holds a medium that
    // can't be written.
    bool WriteRefused(const PathParts &p);

    // Registry handles.
    RegKey *KeyOf(HKEY h, LONG *error);
    HKEY NewKeyHandle(const std::string &fullPath);

    // Start a run of the program (Pc::Run, Pc::Invoke).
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
inline std::optional<Answer> TakeAnswer() { return CurrentPc().run.TakeAnswer(); }
inline bool Interactive() { return CurrentPc().person.interactive; }
inline Event &RecordEvent(const std::string &kind, const std::string &line) { return CurrentPc().run.Record(kind, line); }
inline const unsigned char *ProgramResources() {
    const Program *p = CurrentPc().run.program;
    return p ? p->resources : nullptr;
}
inline size_t ProgramResourcesSize() {
    const Program *p = CurrentPc().run.program;
    return p ? p->resourcesSize : 0;
}

// The instance handle that Run passes to the entry point (and that
// GetModuleHandleA(NULL) returns).
HINSTANCE ProgramInstance();

// Transcript quoting: "text" with \\ \" \t \n \r \xHH; Quote(nullptr) is null.
std::string Quote(const std::string &text);
std::string Quote(const char *text);

} // namespace sim
