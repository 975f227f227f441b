// pc.cpp - the simulated PC: building it, running a program on it, and
// telling what the run changed.
#include "pcimpl.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace sim {

// ---------------------------------------------------------------------------
// The running PC.

static Pc::Impl *g_current = nullptr;

Pc::Impl &CurrentPc()
{
    // g_current is set only while Execute's CurrentGuard is alive, so a Win32 call made outside
    // Run or Invoke ends here.
    if (!g_current)
        throw std::logic_error("a Win32 call of the simulated PC outside Pc::Run or Pc::Invoke");
    return *g_current;
}

// Like CurrentPc but returns nullptr instead of throwing when no run is active.
Pc::Impl *RunningPc() { return g_current; }

namespace {

// A file's journal key: its path, lower-cased.
std::string LowerPath(const PathParts &p)
{
    // Drive 'C' with [WINDOWS, Foo.INI] gives "c:\windows\foo.ini", so differently cased spellings
    // of one file share one journal entry.
    std::string path(1, LowerChar(p.drive));
    path += ':';
    for (const std::string &part : p.parts)
        path += '\\' + Lower(part);
    return path;
}

// FileChanges counts a file as modified when its size or this hash differs from the journal's.
size_t Hash(const std::string &bytes) { return std::hash<std::string_view>()(bytes); }

} // namespace

HINSTANCE ProgramInstance() { return reinterpret_cast<HINSTANCE>(uintptr_t(0x00400000)); }

void Pc::Impl::BeginRun(const Program *p)
{
    // The registry journal opens with each run, and KeyChanges closes it at the end of Execute.
    run.Reset(p);
    machine.registry.OpenJournal();
}

void Pc::Impl::WillChangeFile(const PathParts &p)
{
    // Must be called before a file is changed, created or removed. Nothing is recorded when the
    // journal is closed or for a drive root.
    if (!run.journalOpen || p.parts.empty())
        return;
    std::string key = LowerPath(p);
    if (run.fileJournal.count(key))
        return; // the first change tells what was there before
    // For a missing file or a folder, existed stays false and the lower-cased key serves as the
    // path. Lookup ignores case, so FileChanges can still find a file created later.
    FileBefore &before = run.fileJournal[key];
    FsNode *file = machine.Lookup(p);
    if (!file || file->folder) {
        before.path = key;
        return;
    }
    // An existing file keeps its path as stored. Its bytes are kept only when keepChanges asks for
    // them; otherwise size and hash are enough to detect a change.
    before.path = file->Path();
    before.existed = true;
    before.size = file->data->size();
    before.hash = Hash(*file->data);
    if (run.keepChanges)
        before.bytes = *file->data;
}

// ---------------------------------------------------------------------------
// Values and transcript.

Value Sz(const std::string &text) { return Value{REG_SZ, text + std::string(1, '\0')}; }

Value Dword(DWORD v)
{
    std::string d(4, '\0');
    // Little-endian: 0x12345678 gives bytes 78 56 34 12.
    for (int i = 0; i < 4; i++)
        d[i] = char((v >> (8 * i)) & 0xFF);
    return Value{REG_DWORD, d};
}

Value Binary(const std::string &bytes) { return Value{REG_BINARY, bytes}; }

std::string Quote(const std::string &text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    // Reads unsigned char, so bytes of 0x80 and above pass through unchanged. For example, a, a
    // double quote, b and byte 1 give "a\"b\x01", with quotes around it.
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20) {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

// A null pointer prints an unquoted null, which stays distinct from "" for an empty string.
std::string Quote(const char *text) { return text ? Quote(std::string(text)) : "null"; }

std::string PowerCut::Line() const
{
    return "power-cut call=" + std::to_string(call) + " function=" + function;
}

std::string Located(const MachineError &e)
{
    std::string where = e.file;
    if (e.line > 0)
        where += (where.empty() ? "line " : ":") + std::to_string(e.line);
    return where.empty() ? e.message : where + ": " + e.message;
}

std::string RunResult::Transcript() const
{
    // Order: events, then the change lines, then the power-cut line last.
    std::string t;
    for (const Event &e : events)
        t += e.line + "\n";
    for (const std::string &c : changes)
        t += c + "\n";
    if (powerCut)
        t += powerCut->Line() + "\n";
    return t;
}

std::vector<std::string> RunResult::Lines(const std::string &kind) const
{
    std::vector<std::string> out;
    for (const Event &e : events)
        if (e.kind == kind)
            out.push_back(e.line);
    // Change lines are kept in changes rather than in events, so they are appended for this kind
    // only.
    if (kind == "change")
        out.insert(out.end(), changes.begin(), changes.end());
    return out;
}

// ---------------------------------------------------------------------------
// Building and looking at the PC.

Pc::Pc() : impl_(std::make_unique<Impl>())
{
    // Every new PC starts with C:\WINDOWS\SYSTEM and an empty A: root, the drive of the default
    // current folder.
    AddFolder("C:\\WINDOWS\\SYSTEM");
    AddFolder("A:\\");
}

// The machine with bytes of its own (Machine's copy), the run's answers,
// failures and settings as they stand, the same person.
Pc::Pc(const Pc &other) : impl_(std::make_unique<Impl>(*other.impl_)) {}

Pc::~Pc() = default;

void Pc::SetVersion(Version v) { impl_->machine.version = v; }

void Pc::SetCompatibilityMode(std::optional<Version> mode)
{
    // nullopt turns the mode off; only an NT mode is refused.
    if (mode == Version::NT)
        throw MachineError{"a compatibility mode reports Windows 95 or 98"};
    impl_->machine.compat = mode;
}
void Pc::SetWindowsFolder(const std::string &path) { impl_->machine.windowsFolder = path; }
void Pc::SetSystemFolder(const std::string &path) { impl_->machine.systemFolder = path; }
// Stored without checks; Parse reads its first character as a drive letter.
void Pc::SetCurrentFolder(const std::string &path) { impl_->machine.currentFolder = path; }

static PathParts MustParse(const Pc::Impl &impl, const std::string &path)
{
    PathParts p;
    // Parse fails only on an empty path.
    if (!impl.machine.Parse(path, p))
        throw MachineError{"not a path: \"" + path + "\""};
    return p;
}

// Makes the drive, then the first count parts as folders, reusing existing ones whatever their
// case. AddFile passes one less than the part count so that it stops before the file name.
static FsNode *MakeFolders(Pc::Impl &impl, const PathParts &p, size_t count)
{
    FsNode *node = impl.machine.Drive(p.drive, true);
    for (size_t i = 0; i < count; i++) {
        FsNode *next = node->Find(p.parts[i]);
        if (!next)
            next = node->AddChild(p.parts[i], true);
        else if (!next->folder)
            throw MachineError{"\"" + next->Path() + "\" is a file, not a folder"};
        node = next;
    }
    return node;
}

void Pc::AddFolder(const std::string &path)
{
    PathParts p = MustParse(*impl_, path);
    MakeFolders(*impl_, p, p.parts.size());
}

void Pc::AddFile(const std::string &path, const std::string &bytes)
{
    PathParts p = MustParse(*impl_, path);
    if (p.parts.empty())
        throw MachineError{"not a file path: \"" + path + "\""};
    // Only the file's folders are created here; the drive's root is made too when it is missing.
    FsNode *folder = MakeFolders(*impl_, p, p.parts.size() - 1);
    FsNode *f = folder->Find(p.parts.back());
    if (f && f->folder)
        throw MachineError{"\"" + f->Path() + "\" is a folder"};
    // Journaled before the file is created or written, so the journal sees what was there.
    impl_->WillChangeFile(p);
    if (!f)
        f = folder->AddChild(p.parts.back(), false);
    *f->data = bytes;
}

void Pc::SetReadOnly(const std::string &path, bool readOnly)
{
    FsNode *f = impl_->machine.Lookup(path);
    if (!f || f->folder)
        throw MachineError{"no such file: \"" + path + "\""};
    // Flips only the read-only bit and leaves archive, hidden and system as they are.
    f->attributes = readOnly ? f->attributes | FILE_ATTRIBUTE_READONLY : f->attributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
}

bool Pc::ReadOnly(const std::string &path) const
{
    FsNode *f = impl_->machine.Lookup(path);
    return f && !f->folder && f->ReadOnly();
}

void Pc::RemoveFile(const std::string &path)
{
    PathParts p;
    FsNode *f = impl_->machine.Parse(path, p) ? impl_->machine.Lookup(p) : nullptr;
    // A missing path or a folder is ignored without an error.
    if (f && !f->folder) {
        impl_->WillChangeFile(p);
        f->parent->RemoveChild(f);
    }
}

void Pc::AddKey(const std::string &path)
{
    if (!impl_->machine.registry.CreatePath(path))
        throw MachineError{"not a registry path: \"" + path + "\""};
}

void Pc::SetValue(const std::string &keyPath, const std::string &name, const Value &v)
{
    RegKey *k = impl_->machine.registry.CreatePath(keyPath);
    if (!k)
        throw MachineError{"not a registry path: \"" + keyPath + "\""};
    RegValue rv;
    rv.name = name;
    rv.type = v.type;
    rv.data = v.data;
    k->SetValue(rv);
}

void Pc::LoadRegistry(const std::string &regedit4Text) { impl_->machine.registry.Load(regedit4Text); }

void Pc::AddPciDevice(int bus, int device, int function, uint16_t vendor, uint16_t deviceId)
{
    // Bus 0 to 255, device 0 to 31 and function 0 to 7 fit the 8-, 5- and 3-bit fields of the
    // address.
    if (bus < 0 || bus > 255 || device < 0 || device > 31 || function < 0 || function > 7)
        throw MachineError{"no such PCI address"};
    // Bus 0, device 3, function 0 gives 0x80000000 | 3 << 11 = 0x80001800, the key for register 0.
    DWORD address = 0x80000000u | DWORD(bus) << 16 | DWORD(device) << 11 | DWORD(function) << 8;
    impl_->machine.pci[address] = DWORD(vendor) | DWORD(deviceId) << 16;
}

void Pc::SetAnswers(const std::vector<std::string> &answers)
{
    impl_->run.answers.clear();
    impl_->run.nextAnswer = 0;
    int position = 0;
    for (const std::string &a : answers) {
        ++position;
        // "now" and "later" each become two answers that share one position. For example, ["yes",
        // "now"] gives yes at 1 and 1025 and 1027 at 2. Positions count from 1 and name the word
        // in MessageBoxA's error.
        if (a == "now") {
            impl_->run.answers.push_back(Answer{"1025", a, position});
            impl_->run.answers.push_back(Answer{"1027", a, position});
        } else if (a == "later") {
            impl_->run.answers.push_back(Answer{"1026", a, position});
            impl_->run.answers.push_back(Answer{"1027", a, position});
        } else {
            impl_->run.answers.push_back(Answer{a, a, position});
        }
    }
}

std::vector<std::string> Pc::UnusedAnswers() const
{
    // "now" and "later" stand for two clicks each: one word, however many
    // of its clicks are left.
    std::vector<std::string> unused;
    int last = 0;
    // Consecutive answers with the same position collapse into one word. last starts at 0, below
    // every position, so the first remaining answer is always listed.
    for (size_t i = impl_->run.nextAnswer; i < impl_->run.answers.size(); i++) {
        const Answer &a = impl_->run.answers[i];
        if (a.position != last)
            unused.push_back(a.written);
        last = a.position;
    }
    return unused;
}

void Pc::SetInteractive(bool interactive) { impl_->person.interactive = interactive; }

void Pc::SetTerminal(std::istream &in, std::ostream &out)
{
    impl_->person.terminalIn = &in;
    impl_->person.terminalOut = &out;
}

void Pc::KeepChanges(bool keep) { impl_->run.keepChanges = keep; }

void Pc::Fail(const Failure &f) { impl_->run.failures.push_back(f); }

void Pc::FailNthIoCall(int nth, DWORD error)
{
    // ClearFailures sets failNthIo back to 0.
    impl_->run.failNthIo = nth;
    impl_->run.failNthIoError = error;
}

void Pc::CutPowerAt(int nth) { impl_->run.powerCutAt = nth; }

void Pc::ClearFailures()
{
    // Leaves the answers and the call counts as they are.
    impl_->run.failures.clear();
    impl_->run.failNthIo = 0;
    impl_->run.powerCutAt = 0;
}

int Pc::IoCallCount() const { return impl_->run.ioCalls; }
int Pc::SystemCallCount() const { return impl_->run.systemCalls; }
void Pc::KeepCallLog(bool keep) { impl_->run.logCalls = keep; }
const std::vector<std::string> &Pc::CallLog() const { return impl_->run.callLog; }

int Pc::CallCount(const std::string &call) const
{
    auto it = impl_->run.callCounts.find(call);
    return it == impl_->run.callCounts.end() ? 0 : it->second;
}

std::optional<std::string> Pc::File(const std::string &path) const
{
    FsNode *f = impl_->machine.Lookup(path);
    if (!f || f->folder)
        return std::nullopt;
    // A copy of the bytes; a folder or a missing path gives nullopt.
    return *f->data;
}

bool Pc::HasFolder(const std::string &path) const
{
    FsNode *f = impl_->machine.Lookup(path);
    return f && f->folder;
}

bool Pc::HasKey(const std::string &path) const { return impl_->machine.registry.FindPath(path) != nullptr; }

std::optional<Value> Pc::GetValue(const std::string &keyPath, const std::string &name) const
{
    RegKey *k = impl_->machine.registry.FindPath(keyPath);
    if (!k)
        return std::nullopt;
    const RegValue *v = k->FindValue(name);
    if (!v)
        return std::nullopt;
    return Value{v->type, v->data};
}

std::vector<std::string> Pc::Subkeys(const std::string &path) const
{
    std::vector<std::string> names;
    if (RegKey *k = impl_->machine.registry.FindPath(path))
        for (const auto &s : k->subkeys)
            names.push_back(s->name);
    return names;
}

std::string Pc::ExportRegistry() const { return impl_->machine.registry.Save(); }

// Every file of the PC: lower-cased path -> (path, node).
static std::map<std::string, std::pair<std::string, FsNode *>> AllFiles(const Pc::Impl &impl)
{
    std::map<std::string, std::pair<std::string, FsNode *>> files;
    for (const auto &d : impl.machine.drives) {
        // Depth-first walk with an explicit stack. Keys are lower-cased paths, so Files lists each
        // file sorted by its path ignoring case.
        std::vector<FsNode *> stack{d.second.get()};
        while (!stack.empty()) {
            FsNode *n = stack.back();
            stack.pop_back();
            if (!n->folder) {
                std::string p = n->Path();
                files[Lower(p)] = {p, n};
            }
            for (auto &c : n->children)
                stack.push_back(c.get());
        }
    }
    return files;
}

std::vector<std::string> Pc::Files() const
{
    std::vector<std::string> out;
    for (const auto &f : AllFiles(*impl_))
        out.push_back(f.second.first);
    return out;
}

std::vector<std::string> Pc::Keys() const { return impl_->machine.registry.AllKeyPaths(); }

int Pc::OpenFiles() const
{
    int n = 0;
    for (const auto &h : impl_->run.fileHandles)
        n += !h.second.probe;
    return n;
}

int Pc::OpenKeys() const { return int(impl_->run.keyHandles.size()); }

int Pc::PciAddressWrites() const { return impl_->run.pciWrites; }
int Pc::PciDataReads() const { return impl_->run.pciReads; }
DWORD Pc::LastPciAddress() const { return impl_->run.lastPciAddress; }

void Pc::ResetPortCounts()
{
    impl_->run.pciWrites = impl_->run.pciReads = 0;
    impl_->run.lastPciAddress = 0;
}

// ---------------------------------------------------------------------------
// Running.

namespace {

// The file change lines: each file the journal holds, by its path ignoring
// case, compared with what is there now. A line names the file as Windows
// shows it: each folder as it is stored, whatever case the program wrote
// it in, and the file by its own name (a new one as the program named it).
void FileChanges(Pc::Impl &impl, RunResult &r)
{
    for (auto &entry : impl.run.fileJournal) {
        FileBefore &before = entry.second;
        // before.path is either the stored path or the lower-cased key, and Lookup ignores case,
        // so both find the file. A folder now in its place counts as no file.
        FsNode *now = impl.machine.Lookup(before.path);
        if (now && now->folder)
            now = nullptr;
        FileChange c;
        if (before.existed && !now) {
            c.kind = FileChange::Deleted;
            c.path = before.path;
        } else if (!before.existed && now) {
            c.kind = FileChange::Created;
            c.path = now->Path(); // its folders as stored, its name as the program wrote it
        } else if (now && (now->data->size() != before.size || Hash(*now->data) != before.hash)) {
            c.kind = FileChange::Modified;
            c.path = now->Path();
        } else {
            // A file rewritten with the same bytes, or created and then deleted, gives no line.
            continue; // as it was, or made and deleted again
        }
        // Indexed by c.kind, so the order must follow FileChange's Created, Modified and Deleted
        // values.
        static const char *const kWords[] = {"created", "modified", "deleted"};
        r.changes.push_back(std::string("change ") + kWords[c.kind] + " file " + c.path);
        if (impl.run.keepChanges) {
            // Moving the bytes out is harmless because the journal is cleared below.
            c.before = std::move(before.bytes);
            if (now)
                c.after = *now->data;
        }
        r.files.push_back(std::move(c));
    }
    impl.run.fileJournal.clear();
}

// The key change lines: the topmost key of each deleted tree, in the order
// the registry had them.
void KeyChanges(Pc::Impl &impl, RunResult &r)
{
    // Held by a shared_ptr so that, when changes are kept, each KeyDeletion's owner keeps the
    // closed journal alive with the result, alongside the key that Gone found through it.
    auto journal = std::make_shared<RegistryJournal>(impl.machine.registry.CloseJournal());
    for (const RegKey *k : impl.machine.registry.Gone(*journal)) {
        KeyDeletion d;
        d.path = k->Path();
        r.changes.push_back("change deleted key " + d.path);
        if (impl.run.keepChanges) {
            d.tree = k;
            d.owner = journal;
        }
        r.deletedKeys.push_back(std::move(d));
    }
}

void Changes(Pc::Impl &impl, RunResult &r)
{
    // Closed first, so no file change after this point is journaled.
    impl.run.journalOpen = false;
    FileChanges(impl, r);
    KeyChanges(impl, r);
}

struct CurrentGuard {
    Pc::Impl *saved;
    // Saves the previous current PC and restores it on destruction, even when an exception leaves
    // the run, so an Invoke nested inside a run hands back the outer PC.
    explicit CurrentGuard(Pc::Impl *impl) : saved(g_current) { g_current = impl; }
    ~CurrentGuard() { g_current = saved; }
};

} // namespace

static RunResult Execute(Pc::Impl &impl, const Program *program, const std::function<int()> &body)
{
    impl.BeginRun(program);
    RunResult r;
    {
        CurrentGuard guard(&impl);
        try {
            // These three signals end the run with a result. Any other exception leaves Execute
            // after the guard restores the current PC, with no exit event and no change lines.
            r.exitCode = body();
        } catch (const ExitProcessSignal &e) {
            r.exitCode = int(e.code);
            r.exitedViaExitProcess = true;
        } catch (const CrashSignal &) {
            r.exitCode = kCrashExitStatus;
            r.crashed = true;
        } catch (const PowerCutSignal &) {
            r.exitCode = kPowerCutExitStatus;
            // The power cut is reported at the system-call count reached when the signal came.
            r.powerCut = PowerCut{impl.run.systemCalls, impl.run.powerCutCall};
        }
    }
    // A program that crashed, or had its power cut, did not exit.
    if (!r.crashed && !r.powerCut)
        impl.run.Record("exit", "exit code=" + std::to_string(r.exitCode));
    // Events are copied before Changes runs; the change lines go into r.changes instead.
    r.events = impl.run.events;
    Changes(impl, r);
    return r;
}

// The command line Windows gives a program started from the driver disk:
// its path, quoted, a blank, then the tail.
static std::string CommandLineOf(const Pc::Impl &impl, const Program &program, const std::string &tail)
{
    std::string path = impl.machine.currentFolder;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    // Only ASCII lower-case letters are raised. Current folder "A:\" and name "setup" give
    // "A:\SETUP" before ".EXE" is added.
    for (const char *c = program.name; *c; c++)
        path += (*c >= 'a' && *c <= 'z') ? char(*c - 'a' + 'A') : *c;
    return "\"" + path + ".EXE\" " + tail;
}

RunResult Pc::Run(const Program &program, const std::string &tail)
{
    // resetState runs before each Run, so every run starts the program from the same state.
    if (program.resetState)
        program.resetState();
    impl_->run.commandLine = CommandLineOf(*impl_, program, tail);
    return Execute(*impl_, &program, [&] {
        // winMain gets a writable copy of the tail ended by a NUL; nCmdShow is 1.
        std::vector<char> line(tail.begin(), tail.end());
        line.push_back('\0');
        return program.winMain(ProgramInstance(), nullptr, line.data(), 1);
    });
}

RunResult Pc::Invoke(const std::function<void()> &body, const Program *program)
{
    // An Invoke has no command line. The body's run exits with 0 unless a signal ends it.
    impl_->run.commandLine.clear();
    return Execute(*impl_, program, [&] {
        body();
        return 0;
    });
}

} // namespace sim
