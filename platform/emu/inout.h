// inout.h - the program's IN and OUT instructions on the simulated PC.
//
// A dword access goes to the simulated PC's port instructions
// (WritePort32 and ReadPort32 of platform/sim/pcispace.cpp): the PCI
// configuration space on Windows 95/98, a privileged-instruction crash on
// an NT kernel. The PC has nothing behind byte and word accesses: Windows
// 95/98 let them through (a read answers all ones), an NT kernel faults on
// them as on any port instruction.
#pragma once

#include <cstdint>

namespace emu {

uint32_t PortIn(uint16_t port, int size);
void PortOut(uint16_t port, int size, uint32_t value);

} // namespace emu
