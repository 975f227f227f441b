// process.cpp - see process.h.
#include "process.h"

#include <cstring>
#include <stdexcept>

#include "call.h"
#include "hex.h"
#include "imports.h"
#include "memorymap.h"
#include "pcimpl.h"

namespace emu {

namespace {

Process *g_running = nullptr;

const char *AccessName(Access a) { return a == kWrite ? "write" : a == kExecute ? "execute" : "read"; }

// The CPU state of a program that waits in a system function while the
// runner calls back into it; freed without restoring when the run ends.
class WaitingState {
public:
    WaitingState(Cpu &cpu, bool waiting) : cpu_(cpu), saved_(waiting ? cpu.SaveContext() : nullptr) {}
    ~WaitingState()
    {
        if (saved_)
            uc_context_free(saved_);
    }
    void Restore()
    {
        if (saved_)
            cpu_.RestoreContext(saved_);
    }

private:
    Cpu &cpu_;
    uc_context *saved_;
};

} // namespace

Process::Process(Guest &guest) : guest_(guest), previous_(g_running) { g_running = this; }

Process::~Process() { g_running = previous_; }

Process &Process::Current()
{
    if (!g_running)
        throw std::logic_error("no program runs on the emulator");
    return *g_running;
}

uint32_t Process::Start() { return CallProgram(guest_.entry(), {}); }

uint32_t Process::CallProgram(uint32_t address, const std::vector<uint32_t> &args)
{
    WaitingState waiting(cpu(), depth_ > 0);
    struct Depth {
        int &d;
        explicit Depth(int &depth) : d(++depth) {}
        ~Depth() { --d; }
    } depth(depth_);

    uint32_t esp = cpu().Reg(UC_X86_REG_ESP);
    auto push = [&](uint32_t v) {
        esp -= 4;
        if (!cpu().Span(esp, 4, kWrite)) {
            Stop s;
            s.kind = Stop::Fault;
            s.fault = "stack-overflow";
            s.eip = address;
            Crash(s);
        }
        cpu().Write32(esp, v);
    };
    for (auto a = args.rbegin(); a != args.rend(); ++a)
        push(*a);
    push(kReturnAddress);
    cpu().SetReg(UC_X86_REG_ESP, esp);

    for (uint32_t at = address;;) {
        Stop s = cpu().Run(at);
        if (s.kind == Stop::Fault)
            Crash(s);
        if (s.eip == kReturnAddress)
            break;
        const Function *f = FunctionAt(s.eip);
        if (!f)
            throw std::logic_error("emulator: stopped at " + Hex(s.eip) + ", no exit of the runner");
        at = Dispatch(*f);
    }
    uint32_t result = cpu().Reg(UC_X86_REG_EAX);
    waiting.Restore();
    return result;
}

uint32_t Process::Dispatch(const Function &f)
{
    uint32_t esp = cpu().Reg(UC_X86_REG_ESP);
    uint32_t back = cpu().Read32(esp);
    Call call(*this, esp, f);
    uint32_t result;
    try {
        result = f.handler(call);
    } catch (const BadPointer &b) {
        CrashInCall(f, b);
    }
    cpu().SetReg(UC_X86_REG_EAX, result);
    cpu().SetReg(UC_X86_REG_ESP, esp + 4 + f.argBytes);
    return back;
}

// The crash line, as the simulated PC's own crashes read:
//   crash fault=access-violation address=0x00401234 write=0x00000000
void Process::Crash(const Stop &s) const
{
    std::string fault = s.fault;
    // A fault in the unmapped gap below the stack is the stack running over.
    if (s.memory && guest_.InStackGuard(s.target))
        fault = "stack-overflow";
    std::string line = "fault=" + fault + " address=" + Hex(s.eip);
    if (s.memory)
        line += std::string(" ") + AccessName(s.access) + "=" + Hex(s.target);
    sim::CurrentPc().run.Crash(line);
}

void Process::CrashInCall(const Function &f, const BadPointer &b) const
{
    const std::vector<Function> &all = Functions();
    uint32_t exit = ExitOf(size_t(&f - all.data()));
    sim::CurrentPc().run.Crash("fault=access-violation address=" + Hex(exit) + " " + AccessName(b.access) + "=" +
                           Hex(b.address) + " call=" + f.name);
}

} // namespace emu
