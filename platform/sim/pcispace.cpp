// pcispace.cpp - the port instructions and the PCI configuration space
// behind them (mechanism #1: the address port 0xCF8, the data port 0xCFC).
//
// Windows 95/98 let a user-mode program execute them; an NT kernel answers
// each with a privileged-instruction fault, and the program crashes, in
// whatever compatibility mode it runs.
#include "pcimpl.h"

#include <cstdio>

using namespace sim;

namespace {

constexpr WORD kAddressPort = 0xCF8, kDataPort = 0xCFC;
constexpr DWORD kNothing = 0xFFFFFFFFu;

void RefuseOnNt(Pc::Impl &pc, const char *instruction, WORD port)
{
    if (!pc.machine.NtKernel())
        return;
    char what[96];
    std::snprintf(what, sizeof what, "fault=privileged-instruction instruction=%s port=0x%03X",
                  instruction, unsigned(port));
    pc.run.Crash(what);
}

} // namespace

void WritePort32(WORD port, DWORD value)
{
    Pc::Impl &pc = CurrentPc();
    pc.run.Enter("WritePort32", false);
    RefuseOnNt(pc, "out", port);
    if (port != kAddressPort)
        return;
    pc.run.pciWrites++;
    pc.run.lastPciAddress = value;
}

// Register 0 of the function the address port selects: vendor | device << 16.
DWORD ReadPort32(WORD port)
{
    Pc::Impl &pc = CurrentPc();
    pc.run.Enter("ReadPort32", false);
    RefuseOnNt(pc, "in", port);
    if (port != kDataPort)
        return kNothing;
    pc.run.pciReads++;
    DWORD a = pc.run.lastPciAddress;
    if (!(a & 0x80000000u) || (a & 0xFCu) != 0)
        return kNothing;
    auto it = pc.machine.pci.find(a & 0x80FFFF00u);
    return it == pc.machine.pci.end() ? kNothing : it->second;
}
