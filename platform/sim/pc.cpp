// pc.cpp - the simulated PC: building it, running a program on it, and
// telling what the run changed.
#include "machine.h"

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
    if (!g_current)
        throw std::logic_error("a Win32 call of the simulated PC outside Pc::Run or Pc::Invoke");
    return *g_current;
}

Pc::Impl *RunningPc() { return g_current; }

namespace {

// A file's journal key: its path, lower-cased.
std::string LowerPath(const PathParts &p)
{
    std::string path(1, LowerChar(p.drive));
    path += ':';
    for (const std::string &part : p.parts)
        path += '\\' + Lower(part);
    return path;
}

size_t Hash(const std::string &bytes) { return std::hash<std::string_view>()(bytes); }

} // namespace

HINSTANCE ProgramInstance() { return reinterpret_cast<HINSTANCE>(uintptr_t(0x00400000)); }

Pc::Impl::Impl() : terminalOut(&std::cout), terminalIn(&std::cin) {}

bool Pc::Impl::Enter(const char *call, bool io, bool writesData)
{
    if (logCalls)
        callLog.push_back(call);
    if (++systemCalls == powerCutAt) {
        powerCutCall = call;
        powerGoing = true;
        if (!writesData)
            LosePower();
        return false; // the call writes half of its bytes, then the power is gone
    }
    int nth = ++callCounts[call];
    bool fail = false;
    DWORD error = 0;
    if (io) {
        ++ioCalls;
        if (failNthIo > 0 && ioCalls == failNthIo) {
            fail = true;
            error = failNthIoError;
        }
    }
    for (const Failure &f : failures) {
        if (f.call == call && (f.nth == 0 || f.nth == nth)) {
            fail = true;
            error = f.error;
        }
    }
    if (fail)
        lastError = error;
    return fail;
}

std::optional<Answer> Pc::Impl::TakeAnswer()
{
    if (nextAnswer >= answers.size())
        return std::nullopt;
    return answers[nextAnswer++];
}

Event &Pc::Impl::Record(const std::string &kind, const std::string &line)
{
    Event e;
    e.kind = kind;
    e.line = line;
    events.push_back(std::move(e));
    return events.back();
}

void Pc::Impl::Crash(const std::string &what)
{
    Record("crash", "crash " + what);
    throw CrashSignal{};
}

void Pc::Impl::LosePower() { throw PowerCutSignal{}; }

void Pc::Impl::BeginRun(const Program *p)
{
    program = p;
    libraryLoads.clear();
    deviceLists.clear();
    callCounts.clear();
    ioCalls = 0;
    systemCalls = 0;
    callLog.clear();
    powerGoing = false;
    powerCutCall.clear();
    lastError = 0;
    pciWrites = pciReads = 0;
    lastPciAddress = 0;
    events.clear();
    fileHandles.clear();
    keyHandles.clear();
    tokenHandles.clear();
    tokenAccess.clear();
    shutdownPrivilege = false;
    fileJournal.clear();
    journalOpen = true;
    registry.OpenJournal();
}

void Pc::Impl::WillChangeFile(const PathParts &p)
{
    if (!journalOpen || p.parts.empty())
        return;
    std::string key = LowerPath(p);
    if (fileJournal.count(key))
        return; // the first change tells what was there before
    FileBefore &before = fileJournal[key];
    FsNode *file = Lookup(p);
    if (!file || file->folder) {
        before.path = key;
        return;
    }
    before.path = file->Path();
    before.existed = true;
    before.size = file->data->size();
    before.hash = Hash(*file->data);
    if (keepChanges)
        before.bytes = *file->data;
}

// ---------------------------------------------------------------------------
// Values and transcript.

Value Sz(const std::string &text) { return Value{REG_SZ, text + std::string(1, '\0')}; }

Value Dword(DWORD v)
{
    std::string d(4, '\0');
    for (int i = 0; i < 4; i++)
        d[i] = char((v >> (8 * i)) & 0xFF);
    return Value{REG_DWORD, d};
}

Value Binary(const std::string &bytes) { return Value{REG_BINARY, bytes}; }

std::string Quote(const std::string &text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "\"";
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
    if (kind == "change")
        out.insert(out.end(), changes.begin(), changes.end());
    return out;
}

// ---------------------------------------------------------------------------
// Building and looking at the PC.

Pc::Pc() : impl_(std::make_unique<Impl>())
{
    AddFolder("C:\\WINDOWS\\SYSTEM");
    AddFolder("A:\\");
}

namespace {

// A drive's tree with bytes of its own: the copy and the original change
// apart from each other.
std::unique_ptr<FsNode> CopyTree(const FsNode &from, FsNode *parent)
{
    auto node = std::make_unique<FsNode>();
    node->name = from.name;
    node->folder = from.folder;
    node->parent = parent;
    node->attributes = from.attributes;
    if (from.data)
        node->data = std::make_shared<std::string>(*from.data);
    for (const auto &c : from.children)
        node->children.push_back(CopyTree(*c, node.get()));
    return node;
}

} // namespace

Pc::Pc(const Pc &other) : impl_(std::make_unique<Impl>())
{
    const Impl &from = *other.impl_;
    Impl &to = *impl_;
    to.version = from.version;
    to.compat = from.compat;
    to.windowsFolder = from.windowsFolder;
    to.systemFolder = from.systemFolder;
    to.currentFolder = from.currentFolder;
    for (const auto &d : from.drives)
        to.drives[d.first] = CopyTree(*d.second, nullptr);
    to.readOnlyMedia = from.readOnlyMedia;
    to.registry = from.registry;
    to.pci = from.pci;
    to.answers = from.answers;
    to.nextAnswer = from.nextAnswer;
    to.interactive = from.interactive;
    to.terminalOut = from.terminalOut;
    to.terminalIn = from.terminalIn;
    to.failures = from.failures;
    to.failNthIo = from.failNthIo;
    to.failNthIoError = from.failNthIoError;
    to.powerCutAt = from.powerCutAt;
    to.keepChanges = from.keepChanges;
    to.logCalls = from.logCalls;
    to.loadedIni = from.loadedIni;
    to.hadIni = from.hadIni;
    to.hadRegistry = from.hadRegistry;
    to.driveFolderNames = from.driveFolderNames;
    to.driveImageNames = from.driveImageNames;
}

Pc::~Pc() = default;

void Pc::SetVersion(Version v) { impl_->version = v; }

void Pc::SetCompatibilityMode(std::optional<Version> mode)
{
    if (mode == Version::NT)
        throw MachineError{"a compatibility mode reports Windows 95 or 98"};
    impl_->compat = mode;
}
void Pc::SetWindowsFolder(const std::string &path) { impl_->windowsFolder = path; }
void Pc::SetSystemFolder(const std::string &path) { impl_->systemFolder = path; }
void Pc::SetCurrentFolder(const std::string &path) { impl_->currentFolder = path; }

static PathParts MustParse(const Pc::Impl &impl, const std::string &path)
{
    PathParts p;
    if (!impl.Parse(path, p))
        throw MachineError{"not a path: \"" + path + "\""};
    return p;
}

static FsNode *MakeFolders(Pc::Impl &impl, const PathParts &p, size_t count)
{
    FsNode *node = impl.Drive(p.drive, true);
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
    FsNode *folder = MakeFolders(*impl_, p, p.parts.size() - 1);
    FsNode *f = folder->Find(p.parts.back());
    if (f && f->folder)
        throw MachineError{"\"" + f->Path() + "\" is a folder"};
    impl_->WillChangeFile(p);
    if (!f)
        f = folder->AddChild(p.parts.back(), false);
    *f->data = bytes;
}

void Pc::SetReadOnly(const std::string &path, bool readOnly)
{
    FsNode *f = impl_->Lookup(path);
    if (!f || f->folder)
        throw MachineError{"no such file: \"" + path + "\""};
    f->attributes = readOnly ? f->attributes | FILE_ATTRIBUTE_READONLY : f->attributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
}

bool Pc::ReadOnly(const std::string &path) const
{
    FsNode *f = impl_->Lookup(path);
    return f && !f->folder && f->ReadOnly();
}

void Pc::RemoveFile(const std::string &path)
{
    PathParts p;
    FsNode *f = impl_->Parse(path, p) ? impl_->Lookup(p) : nullptr;
    if (f && !f->folder) {
        impl_->WillChangeFile(p);
        f->parent->RemoveChild(f);
    }
}

void Pc::AddKey(const std::string &path)
{
    if (!impl_->registry.CreatePath(path))
        throw MachineError{"not a registry path: \"" + path + "\""};
}

void Pc::SetValue(const std::string &keyPath, const std::string &name, const Value &v)
{
    RegKey *k = impl_->registry.CreatePath(keyPath);
    if (!k)
        throw MachineError{"not a registry path: \"" + keyPath + "\""};
    RegValue rv;
    rv.name = name;
    rv.type = v.type;
    rv.data = v.data;
    k->SetValue(rv);
}

void Pc::LoadRegistry(const std::string &regedit4Text) { impl_->registry.Load(regedit4Text); }

void Pc::AddPciDevice(int bus, int device, int function, uint16_t vendor, uint16_t deviceId)
{
    if (bus < 0 || bus > 255 || device < 0 || device > 31 || function < 0 || function > 7)
        throw MachineError{"no such PCI address"};
    DWORD address = 0x80000000u | DWORD(bus) << 16 | DWORD(device) << 11 | DWORD(function) << 8;
    impl_->pci[address] = DWORD(vendor) | DWORD(deviceId) << 16;
}

void Pc::SetAnswers(const std::vector<std::string> &answers)
{
    impl_->answers.clear();
    impl_->nextAnswer = 0;
    int position = 0;
    for (const std::string &a : answers) {
        ++position;
        if (a == "now") {
            impl_->answers.push_back(Answer{"1025", a, position});
            impl_->answers.push_back(Answer{"1027", a, position});
        } else if (a == "later") {
            impl_->answers.push_back(Answer{"1026", a, position});
            impl_->answers.push_back(Answer{"1027", a, position});
        } else {
            impl_->answers.push_back(Answer{a, a, position});
        }
    }
}

std::vector<std::string> Pc::UnusedAnswers() const
{
    // "now" and "later" stand for two clicks each: one word, however many
    // of its clicks are left.
    std::vector<std::string> unused;
    int last = 0;
    for (size_t i = impl_->nextAnswer; i < impl_->answers.size(); i++) {
        const Answer &a = impl_->answers[i];
        if (a.position != last)
            unused.push_back(a.written);
        last = a.position;
    }
    return unused;
}

void Pc::SetInteractive(bool interactive) { impl_->interactive = interactive; }

void Pc::SetTerminal(std::istream &in, std::ostream &out)
{
    impl_->terminalIn = &in;
    impl_->terminalOut = &out;
}

void Pc::KeepChanges(bool keep) { impl_->keepChanges = keep; }

void Pc::Fail(const Failure &f) { impl_->failures.push_back(f); }

void Pc::FailNthIoCall(int nth, DWORD error)
{
    impl_->failNthIo = nth;
    impl_->failNthIoError = error;
}

void Pc::CutPowerAt(int nth) { impl_->powerCutAt = nth; }

void Pc::ClearFailures()
{
    impl_->failures.clear();
    impl_->failNthIo = 0;
    impl_->powerCutAt = 0;
}

int Pc::IoCallCount() const { return impl_->ioCalls; }
int Pc::SystemCallCount() const { return impl_->systemCalls; }
void Pc::KeepCallLog(bool keep) { impl_->logCalls = keep; }
const std::vector<std::string> &Pc::CallLog() const { return impl_->callLog; }

int Pc::CallCount(const std::string &call) const
{
    auto it = impl_->callCounts.find(call);
    return it == impl_->callCounts.end() ? 0 : it->second;
}

std::optional<std::string> Pc::File(const std::string &path) const
{
    FsNode *f = impl_->Lookup(path);
    if (!f || f->folder)
        return std::nullopt;
    return *f->data;
}

bool Pc::HasFolder(const std::string &path) const
{
    FsNode *f = impl_->Lookup(path);
    return f && f->folder;
}

bool Pc::HasKey(const std::string &path) const { return impl_->registry.FindPath(path) != nullptr; }

std::optional<Value> Pc::GetValue(const std::string &keyPath, const std::string &name) const
{
    RegKey *k = impl_->registry.FindPath(keyPath);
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
    if (RegKey *k = impl_->registry.FindPath(path))
        for (const auto &s : k->subkeys)
            names.push_back(s->name);
    return names;
}

std::string Pc::ExportRegistry() const { return impl_->registry.Save(); }

// Every file of the PC: lower-cased path -> (path, node).
static std::map<std::string, std::pair<std::string, FsNode *>> AllFiles(const Pc::Impl &impl)
{
    std::map<std::string, std::pair<std::string, FsNode *>> files;
    for (const auto &d : impl.drives) {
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

std::vector<std::string> Pc::Keys() const { return impl_->registry.AllKeyPaths(); }

int Pc::OpenFiles() const
{
    int n = 0;
    for (const auto &h : impl_->fileHandles)
        n += !h.second.probe;
    return n;
}

int Pc::OpenKeys() const { return int(impl_->keyHandles.size()); }

int Pc::PciAddressWrites() const { return impl_->pciWrites; }
int Pc::PciDataReads() const { return impl_->pciReads; }
DWORD Pc::LastPciAddress() const { return impl_->lastPciAddress; }

void Pc::ResetPortCounts()
{
    impl_->pciWrites = impl_->pciReads = 0;
    impl_->lastPciAddress = 0;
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
    for (auto &entry : impl.fileJournal) {
        Pc::Impl::FileBefore &before = entry.second;
        FsNode *now = impl.Lookup(before.path);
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
            continue; // as it was, or made and deleted again
        }
        static const char *const kWords[] = {"created", "modified", "deleted"};
        r.changes.push_back(std::string("change ") + kWords[c.kind] + " file " + c.path);
        if (impl.keepChanges) {
            c.before = std::move(before.bytes);
            if (now)
                c.after = *now->data;
        }
        r.files.push_back(std::move(c));
    }
    impl.fileJournal.clear();
}

// The key change lines: the topmost key of each deleted tree, in the order
// the registry had them.
void KeyChanges(Pc::Impl &impl, RunResult &r)
{
    auto journal = std::make_shared<RegistryJournal>(impl.registry.CloseJournal());
    for (const RegKey *k : impl.registry.Gone(*journal)) {
        KeyDeletion d;
        d.path = k->Path();
        r.changes.push_back("change deleted key " + d.path);
        if (impl.keepChanges) {
            d.tree = k;
            d.owner = journal;
        }
        r.deletedKeys.push_back(std::move(d));
    }
}

void Changes(Pc::Impl &impl, RunResult &r)
{
    impl.journalOpen = false;
    FileChanges(impl, r);
    KeyChanges(impl, r);
}

struct CurrentGuard {
    Pc::Impl *saved;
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
            r.exitCode = body();
        } catch (const ExitProcessSignal &e) {
            r.exitCode = int(e.code);
            r.exitedViaExitProcess = true;
        } catch (const CrashSignal &) {
            r.exitCode = kCrashExitStatus;
            r.crashed = true;
        } catch (const PowerCutSignal &) {
            r.exitCode = kPowerCutExitStatus;
            r.powerCut = PowerCut{impl.systemCalls, impl.powerCutCall};
        }
    }
    // A program that crashed, or had its power cut, did not exit.
    if (!r.crashed && !r.powerCut)
        impl.Record("exit", "exit code=" + std::to_string(r.exitCode));
    r.events = impl.events;
    Changes(impl, r);
    return r;
}

// The command line Windows gives a program started from the driver disk:
// its path, quoted, a blank, then the tail.
static std::string CommandLineOf(const Pc::Impl &impl, const Program &program, const std::string &tail)
{
    std::string path = impl.currentFolder;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    for (const char *c = program.name; *c; c++)
        path += (*c >= 'a' && *c <= 'z') ? char(*c - 'a' + 'A') : *c;
    return "\"" + path + ".EXE\" " + tail;
}

RunResult Pc::Run(const Program &program, const std::string &tail)
{
    if (program.resetState)
        program.resetState();
    impl_->commandLine = CommandLineOf(*impl_, program, tail);
    return Execute(*impl_, &program, [&] {
        std::vector<char> line(tail.begin(), tail.end());
        line.push_back('\0');
        return program.winMain(ProgramInstance(), nullptr, line.data(), 1);
    });
}

RunResult Pc::Invoke(const std::function<void()> &body, const Program *program)
{
    impl_->commandLine.clear();
    return Execute(*impl_, program, [&] {
        body();
        return 0;
    });
}

} // namespace sim
