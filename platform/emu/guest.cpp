// guest.cpp - see guest.h.
#include "guest.h"

#include <sys/mman.h>

#include <cstring>

#include "imports.h"
#include "memorymap.h"
#include "pcimpl.h"

namespace emu {

namespace {

constexpr uint32_t kScnExecute = 0x20000000u, kScnRead = 0x40000000u, kScnWrite = 0x80000000u;
constexpr uint32_t kScnCode = 0x00000020u;
constexpr uint8_t kInt3 = 0xCC;
// Windows takes a command line of at most 32767 characters.
constexpr uint32_t kCommandLineRoom = 0x10000;

uint32_t AccessOf(const PeSection &s)
{
    uint32_t access = 0;
    if (s.characteristics & kScnRead)
        access |= kRead;
    if (s.characteristics & kScnWrite)
        access |= kWrite | kRead;
    if (s.characteristics & (kScnExecute | kScnCode))
        access |= kExecute | kRead; // an i386 reads what it may execute
    return access;
}

} // namespace

Guest::Guest(const Executable::Impl &exe) : exe_(exe)
{
    MapExits();
    MapImage();
    MapStack();
    MapCommandLine();
    cpu_.EnterUserMode(kGdtPage, stackTop_, kReturnAddress);
    cpu_.SetReg(UC_X86_REG_ESP, stackTop_);
    fresh_ = cpu_.SaveContext();
}

Guest::~Guest()
{
    if (fresh_)
        uc_context_free(fresh_);
}

uint32_t Guest::entry() const { return exe_.image.imageBase + exe_.image.entryRva; }
uint32_t Guest::imageBase() const { return exe_.image.imageBase; }

bool Guest::InStackGuard(uint32_t address) const
{
    return address >= stackBase_ - kStackGuard && address < stackBase_;
}

// The return address and one stand-in per system function, all INT3: a
// jump into the middle of one breaks at once.
void Guest::MapExits()
{
    size_t count = Functions().size();
    uint32_t size = RoundUp(uint32_t(count + 1) * kExitSize, kPageSize);
    std::memset(cpu_.Allocate(kExitPage, size), kInt3, size);
    cpu_.Map(kExitPage, size, kRead | kExecute);
    cpu_.StopIn(kExitPage, kExitPage + size);
}

// The headers read-only, each section with its own protection.
void Guest::MapImage()
{
    const PeImage &image = exe_.image;
    image_ = cpu_.Allocate(image.imageBase, image.sizeOfImage);
    LoadImage();
    cpu_.Map(image.imageBase, RoundUp(image.sizeOfHeaders, kPageSize), kRead);
    for (const PeSection &s : image.sections)
        if (s.virtualSize > 0)
            cpu_.Map(image.imageBase + s.rva, RoundUp(s.virtualSize, kPageSize), AccessOf(s));
    nextFree_ = RoundUp(image.imageBase + image.sizeOfImage, kAllocationGranularity);
}

// The file's bytes where the sections go, zeros elsewhere, and every
// import's slot holding its stand-in.
void Guest::LoadImage()
{
    const PeImage &image = exe_.image;
    std::memset(image_, 0, image.sizeOfImage);
    std::memcpy(image_, exe_.bytes.data(), std::min<size_t>(image.sizeOfHeaders, exe_.bytes.size()));
    for (const PeSection &s : image.sections)
        std::memcpy(image_ + s.rva, exe_.bytes.data() + s.rawOffset, s.rawSize);
    for (const auto &b : exe_.bindings) {
        uint32_t exit = ExitOf(b.second);
        std::memcpy(image_ + b.first, &exit, 4);
    }
}

// Below the stack stays a gap that nothing maps: a stack overflow runs into it.
void Guest::MapStack()
{
    stackBase_ = nextFree_ + kStackGuard;
    stackTop_ = stackBase_ + exe_.image.stackReserve;
    stack_ = cpu_.Allocate(stackBase_, exe_.image.stackReserve);
    cpu_.Map(stackBase_, exe_.image.stackReserve, kRead | kWrite);
    nextFree_ = RoundUp(stackTop_, kAllocationGranularity);
}

void Guest::MapCommandLine()
{
    commandLine_ = nextFree_;
    line_ = cpu_.Allocate(commandLine_, kCommandLineRoom);
    cpu_.Map(commandLine_, kCommandLineRoom, kRead | kWrite);
    nextFree_ = RoundUp(commandLine_ + kCommandLineRoom, kAllocationGranularity);
}

void Guest::Reset(const std::string &commandLine)
{
    if (commandLine.size() >= kCommandLineRoom / 2)
        throw sim::MachineError{"a command line of " + std::to_string(commandLine.size()) +
                                " characters: Windows takes at most 32767"};
    LoadImage();
    // Dropped pages of a private anonymous mapping read zero again.
    if (madvise(stack_, exe_.image.stackReserve, MADV_DONTNEED) != 0)
        std::memset(stack_, 0, exe_.image.stackReserve);
    std::memset(line_, 0, lineUsed_);
    std::memcpy(line_, commandLine.c_str(), commandLine.size() + 1);
    lineUsed_ = commandLine.size() + 1;
    cpu_.RestoreContext(fresh_);
}

} // namespace emu
