// inout.cpp - see inout.h.
#include "inout.h"

#include "pcimpl.h"

namespace emu {

namespace {

uint32_t Mask(int size) { return size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1; }

} // namespace

uint32_t PortIn(uint16_t port, int size)
{
    // The simulated PC's own instruction crashes the run on NT, whatever the width.
    if (size == 4 || sim::CurrentPc().machine.NtKernel())
        return ReadPort32(port) & Mask(size);
    return Mask(size);
}

void PortOut(uint16_t port, int size, uint32_t value)
{
    if (size == 4 || sim::CurrentPc().machine.NtKernel())
        WritePort32(port, value);
}

} // namespace emu
