// probe_test.cpp - the controller probe over the simulated PCI bus.
#include <gtest/gtest.h>

#include <vector>

#include "probe.h"
#include "sim.h"

namespace {

// One function on the simulated bus, placed at bus, device and function with its vendor and device
// ID; the probe is expected to read only function 0 of bus 0.
struct PciDevice {
    int bus, device, function;
    uint16_t vendor, id;
};

struct ProbeCase {
    const char *name;
    std::vector<PciDevice> devices;
    ChipIndex expected;
};

// Vendor 0x1E6B with ID 0x3C81 yields chip 0 and 0x3C91 yields chip 1. The controllers' own IDs,
// another vendor, function 1 or bus 1 leave CHIP_NONE. With both markers present, the marker at
// device 18 decides in either order.
const ProbeCase kProbeCases[] = {
    {"empty bus", {}, CHIP_NONE},
    {"controllers' own IDs do not count",
     {{0, 5, 0, 0x1E6B, 0x6407}, {0, 6, 0, 0x1E6B, 0x6417}},
     CHIP_NONE},
    {"K6407 marker", {{0, 3, 0, 0x1E6B, 0x3C81}}, 0},
    {"K6417 marker at device 31", {{0, 31, 0, 0x1E6B, 0x3C91}}, 1},
    {"marker at function 1", {{0, 4, 1, 0x1E6B, 0x3C91}}, CHIP_NONE},
    {"marker on bus 1", {{1, 4, 0, 0x1E6B, 0x3C81}}, CHIP_NONE},
    {"marker device ID of another vendor", {{0, 4, 0, 0x8086, 0x3C91}}, CHIP_NONE},
    {"both markers: device 18 decides",
     {{0, 7, 0, 0x1E6B, 0x3C91}, {0, 18, 0, 0x1E6B, 0x3C81}},
     0},
    {"both markers, the other way round",
     {{0, 7, 0, 0x1E6B, 0x3C81}, {0, 18, 0, 0x1E6B, 0x3C91}},
     1},
    {"other devices of the vendor change nothing",
     {{0, 2, 0, 0x1E6B, 0x3C91}, {0, 5, 0, 0x1E6B, 0x6417}, {0, 9, 0, 0x8086, 0x7111},
      {0, 20, 0, 0x1E6B, 0x1234}},
     1},
};

void PrintTo(const ProbeCase &c, std::ostream *os) { *os << c.name; }

class ProbeTable : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTable, FindsTheMarkerAndReadsEveryDeviceOfBusZero)
{
    const ProbeCase &c = GetParam();
    SCOPED_TRACE(c.name);
    sim::Pc pc;
    for (const PciDevice &d : c.devices)
        pc.AddPciDevice(d.bus, d.device, d.function, d.vendor, d.id);

    // 99 matches no expected value, so a probe that never assigns the result fails.
    ChipIndex chip = 99;
    // Clears earlier port traffic, so the counts below hold only the probe's accesses.
    pc.ResetPortCounts();
    pc.Invoke([&] { chip = ProbeController(); });

    EXPECT_EQ(chip, c.expected);
    // One address write and one data read per device number 0 to 31. The last address 0x8000F800
    // is the enable bit 0x80000000 plus device 31 shifted left by 11 (0xF800), with bus, function
    // and register 0.
    EXPECT_EQ(pc.PciAddressWrites(), 32);
    EXPECT_EQ(pc.PciDataReads(), 32);
    EXPECT_EQ(pc.LastPciAddress(), 0x8000F800u);
}

INSTANTIATE_TEST_SUITE_P(Probe, ProbeTable, ::testing::ValuesIn(kProbeCases));

} // namespace
