// executable.cpp - loading an executable for the simulated PC, and the
// entry function of its sim::Program.
#include "executable.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "ascii.h"
#include "guest.h"
#include "hex.h"
#include "imports.h"
#include "memorymap.h"
#include "pcimpl.h"
#include "process.h"

namespace emu {

namespace {

// The loaded executables by their programs: the entry function finds its
// executable through the program that Pc::Run runs.
std::mutex g_mutex;
std::map<const sim::Program *, const Executable::Impl *> g_loaded;

const Executable::Impl &Running()
{
    const sim::Program *program = sim::CurrentPc().run.program;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_loaded.find(program);
    if (it == g_loaded.end())
        throw std::logic_error("the running program is no loaded executable");
    return *it->second;
}

// The executable's kept guest for one run, handed back after it however
// the run ends (a run within a run gets a new one).
class Borrowed {
public:
    explicit Borrowed(const Executable::Impl &exe)
        : exe_(exe), guest_(exe.idle ? std::move(exe.idle) : std::make_unique<Guest>(exe)) {}
    ~Borrowed()
    {
        if (!exe_.idle)
            exe_.idle = std::move(guest_);
    }
    Guest &operator*() { return *guest_; }

private:
    const Executable::Impl &exe_;
    std::unique_ptr<Guest> guest_;
};

// The program's entry function for Pc::Run. The tail Pc::Run hands over
// goes unused: the program's own start code finds it in GetCommandLineA,
// as under Windows.
int RunExecutable(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const Executable::Impl &exe = Running();
    Borrowed guest(exe);
    (*guest).Reset(sim::CurrentPc().run.commandLine);
    Process process(*guest);
    return int(process.Start());
}

// Every import bound to its function, or the first that can't be: a load
// error before anything runs.
void Bind(Executable::Impl &exe)
{
    const std::vector<Function> &all = Functions();
    for (const PeImport &imp : exe.image.imports) {
        std::string what = imp.dll + "!" + (imp.function.empty() ? "#" + std::to_string(imp.ordinal) : imp.function);
        if (imp.function.empty())
            throw LoadError{"imports " + what + " by ordinal; the runner binds by name"};
        if (!ImportableDll(imp.dll))
            throw LoadError{"imports " + what + ": " + imp.dll +
                            " is not a DLL that every Windows maps into a program"};
        const Function *f = ImportNamed(imp.dll, imp.function);
        if (!f)
            throw LoadError{"imports " + what + ", which the simulated PC does not have"};
        if (imp.iatRva > exe.image.sizeOfImage - 4)
            throw LoadError{"the import slot of " + what + " lies outside the image"};
        exe.bindings.emplace_back(imp.iatRva, size_t(f - all.data()));
    }
}

// "C:/x/IDESETUP.exe" -> "IDESETUP"
std::string ProgramName(const std::string &path)
{
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    if (name.size() > 4) {
        if (sim::EqualNoCase(name.substr(name.size() - 4), ".exe"))
            name.resize(name.size() - 4);
    }
    return name;
}

} // namespace

Executable::Impl::Impl() = default;
Executable::Impl::~Impl() = default;

Executable::Executable(std::unique_ptr<Impl> impl) : impl_(std::move(impl))
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_loaded[&impl_->program] = impl_.get();
}

Executable::~Executable()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_loaded.erase(&impl_->program);
}

std::unique_ptr<Executable> Executable::FromBytes(const std::string &name, std::string bytes)
{
    auto impl = std::make_unique<Impl>();
    impl->name = name;
    impl->bytes = std::move(bytes);
    impl->image = ReadPeImage(impl->bytes);
    uint64_t end = uint64_t(RoundUp(impl->image.imageBase + impl->image.sizeOfImage, kAllocationGranularity)) +
                   kStackGuard + impl->image.stackReserve;
    if (end > kHighestUserAddress)
        throw LoadError{"the image and its stack do not fit below " + Hex(kHighestUserAddress)};
    Bind(*impl);
    // The dialog engine reads the resources from the whole file (its resource section).
    impl->program = sim::Program{impl->name.c_str(), RunExecutable,
                                 reinterpret_cast<const unsigned char *>(impl->bytes.data()),
                                 impl->bytes.size(), nullptr};
    return std::unique_ptr<Executable>(new Executable(std::move(impl)));
}

std::unique_ptr<Executable> Executable::Load(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw LoadError{"cannot read " + path};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    try {
        return FromBytes(ProgramName(path), bytes.str());
    } catch (const LoadError &e) {
        throw LoadError{path + ": " + e.message};
    }
}

const sim::Program &Executable::Program() const { return impl_->program; }

} // namespace emu
