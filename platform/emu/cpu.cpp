// cpu.cpp - see cpu.h.
#include "cpu.h"

#include <sys/mman.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "inout.h"

namespace emu {

namespace {

// Interrupt and exception numbers of the i386.
constexpr uint32_t kDivideError = 0, kDebug = 1, kBreakpoint = 3, kOverflow = 4, kBound = 5,
                   kInvalidOpcode = 6, kNoMathUnit = 7, kGeneralProtection = 13,
                   kMathFault = 16, kSimdFault = 19;

// What Windows calls the fault behind an interrupt the program raised.
const char *FaultOf(uint32_t number)
{
    switch (number) {
    case kDivideError: return "integer-divide-by-zero";
    case kDebug: return "single-step";
    case kBreakpoint: return "breakpoint";
    case kOverflow: return "integer-overflow";
    case kBound: return "array-bounds-exceeded";
    case kInvalidOpcode:
    case kNoMathUnit: return "illegal-instruction";
    // In flat user mode a general protection fault comes from an
    // instruction that only the kernel may execute.
    case kGeneralProtection: return "privileged-instruction";
    case kMathFault:
    case kSimdFault: return "floating-point-error";
    }
    // INT n through a gate user mode may not use.
    return "access-violation";
}

} // namespace

Cpu::Cpu()
{
    Check(uc_open(UC_ARCH_X86, UC_MODE_32, &uc_), "open the CPU");
    // A Pentium, as Windows 95 ran on. (Unicorn still executes the few
    // later instructions, such as CMOV, that a Pentium lacks.)
    Check(uc_ctl_set_cpu_model(uc_, UC_CPU_X86_PENTIUM), "choose the CPU model");
    uc_hook h;
    Check(uc_hook_add(uc_, &h, UC_HOOK_MEM_INVALID, reinterpret_cast<void *>(OnBadMemory), this, 1, 0),
          "hook faults");
    Check(uc_hook_add(uc_, &h, UC_HOOK_INTR, reinterpret_cast<void *>(OnInterrupt), this, 1, 0),
          "hook interrupts");
    Check(uc_hook_add(uc_, &h, UC_HOOK_INSN, reinterpret_cast<void *>(OnIn), this, 1, 0, UC_X86_INS_IN),
          "hook IN");
    Check(uc_hook_add(uc_, &h, UC_HOOK_INSN, reinterpret_cast<void *>(OnOut), this, 1, 0, UC_X86_INS_OUT),
          "hook OUT");
}

Cpu::~Cpu()
{
    if (uc_)
        uc_close(uc_);
    for (const Allocation &a : allocations_)
        munmap(a.host, a.size);
}

void Cpu::Check(uc_err e, const char *what) const
{
    if (e != UC_ERR_OK)
        throw std::runtime_error(std::string("emulator: cannot ") + what + ": " + uc_strerror(e));
}

// --- running ---

void Cpu::StopIn(uint32_t begin, uint32_t end)
{
    uc_hook h;
    Check(uc_hook_add(uc_, &h, UC_HOOK_CODE, reinterpret_cast<void *>(OnExit), this, begin, end - 1),
          "hook the exits");
}

Stop Cpu::Run(uint32_t from)
{
    faulted_ = false;
    pending_ = nullptr;
    uc_err e = uc_emu_start(uc_, from, 0, 0, 0);
    if (pending_)
        std::rethrow_exception(pending_);
    if (faulted_)
        return fault_;
    Stop s;
    s.eip = Reg(UC_X86_REG_EIP);
    if (e == UC_ERR_INSN_INVALID) {
        s.kind = Stop::Fault;
        s.fault = "illegal-instruction";
        return s;
    }
    Check(e, "run the program");
    return s;
}

// --- hooks: inside the emulator, so nothing may be thrown through them ---

bool Cpu::OnBadMemory(uc_engine *uc, uc_mem_type type, uint64_t address, int size, int64_t value,
                      void *self)
{
    Cpu &cpu = *static_cast<Cpu *>(self);
    Stop &s = cpu.fault_;
    s = Stop{};
    s.kind = Stop::Fault;
    s.fault = "access-violation";
    s.memory = true;
    s.target = uint32_t(address);
    switch (type) {
    case UC_MEM_WRITE_UNMAPPED:
    case UC_MEM_WRITE_PROT: s.access = kWrite; break;
    case UC_MEM_FETCH_UNMAPPED:
    case UC_MEM_FETCH_PROT: s.access = kExecute; break;
    default: s.access = kRead;
    }
    uc_reg_read(uc, UC_X86_REG_EIP, &s.eip);
    cpu.faulted_ = true;
    return false; // stop with the error
}

void Cpu::OnInterrupt(uc_engine *uc, uint32_t number, void *self)
{
    Cpu &cpu = *static_cast<Cpu *>(self);
    Stop &s = cpu.fault_;
    s = Stop{};
    s.kind = Stop::Fault;
    s.fault = FaultOf(number);
    uc_reg_read(uc, UC_X86_REG_EIP, &s.eip);
    // A trap leaves EIP after its instruction (INT3, INTO, INT n); Windows
    // names the instruction itself.
    uint8_t before[2] = {0, 0};
    if (s.eip >= 2 && uc_mem_read(uc, s.eip - 2, before, 2) == UC_ERR_OK) {
        if ((number == kBreakpoint && before[1] == 0xCC) || (number == kOverflow && before[1] == 0xCE))
            s.eip -= 1;
        else if (before[0] == 0xCD && before[1] == number)
            s.eip -= 2;
    }
    cpu.faulted_ = true;
    uc_emu_stop(uc);
}

void Cpu::OnExit(uc_engine *uc, uint64_t, uint32_t, void *) { uc_emu_stop(uc); }

uint32_t Cpu::OnIn(uc_engine *uc, uint32_t port, int size, void *self)
{
    Cpu &cpu = *static_cast<Cpu *>(self);
    try {
        return PortIn(uint16_t(port), size);
    } catch (...) {
        cpu.pending_ = std::current_exception();
        uc_emu_stop(uc);
        return 0xFFFFFFFFu;
    }
}

void Cpu::OnOut(uc_engine *uc, uint32_t port, int size, uint32_t value, void *self)
{
    Cpu &cpu = *static_cast<Cpu *>(self);
    try {
        PortOut(uint16_t(port), size, value);
    } catch (...) {
        cpu.pending_ = std::current_exception();
        uc_emu_stop(uc);
    }
}

// --- registers ---

uint32_t Cpu::Reg(int reg) const
{
    uint32_t v = 0;
    Check(uc_reg_read(uc_, reg, &v), "read a register");
    return v;
}

void Cpu::SetReg(int reg, uint32_t value) { Check(uc_reg_write(uc_, reg, &value), "write a register"); }

uc_context *Cpu::SaveContext()
{
    uc_context *c = nullptr;
    Check(uc_context_alloc(uc_, &c), "keep the CPU state");
    Check(uc_context_save(uc_, c), "keep the CPU state");
    return c;
}

void Cpu::RestoreContext(uc_context *context) { Check(uc_context_restore(uc_, context), "restore the CPU state"); }

} // namespace emu
