// memorymap.h - where the runner puts things in the program's address space.
//
//   0x00000000  64 KiB left unmapped: a NULL pointer faults
//   image base  the image, section by section (0x00400000 for ours)
//   then        64 KiB unmapped, which a stack overflow runs into,
//               the stack the PE header asks for,
//               the command line that GetCommandLineA hands out
//   0x7FF00000  the runner's page of exits: a return address for calls
//               into the program and one stand-in per system function
//   0x7FF10000  the GDT of the flat user-mode segments (read-only)
#pragma once

#include <cstdint>

namespace emu {

constexpr uint32_t kPageSize = 0x1000;
constexpr uint32_t kAllocationGranularity = 0x10000;
constexpr uint32_t kStackGuard = 0x10000;
constexpr uint32_t kExitPage = 0x7FF00000u;
constexpr uint32_t kExitSize = 16; // bytes per stand-in, filled with INT3
constexpr uint32_t kReturnAddress = kExitPage;
constexpr uint32_t kGdtPage = 0x7FF10000u;
constexpr uint32_t kHighestUserAddress = kExitPage; // everything of the program lies below

constexpr uint32_t RoundUp(uint32_t value, uint32_t unit) { return (value + unit - 1) / unit * unit; }

} // namespace emu
