// faults_sweep_test.cpp - the Nth file or registry call made to fail, for
// every N up to the number of calls a whole run makes (and one beyond),
// in the shipped executables and in the host build alike: each failing
// call must leave the same transcript, the same files and the same
// registry in both. (tests/programs/faults_test.cpp checks what the host build
// leaves; this sweep checks that the executables leave the same.)
#include <gtest/gtest.h>

#include <memory>

#include "worlds.h"

namespace {

// No answers: every box and the dialog take their first button (Yes, OK,
// 1027), so that the run goes on past whatever failed, as far as it can.
const std::vector<std::string> kAnswers = {};

struct Scenario {
    const char *sample;
    const char *driver;
    bool remove; // the remover, after an install without failures
    sim::Version version;
};

void PrintTo(const Scenario &s, std::ostream *os)
{
    *os << (s.remove ? "remove " : "install ") << s.driver << " on " << s.sample;
}

// The PC just before the run under test, in both worlds.
std::unique_ptr<worlds::Pair> Prepared(const Scenario &s)
{
    auto pcs = std::make_unique<worlds::Pair>([&](sim::Pc &pc) {
        pc.LoadFolder(std::string(IDE_SOURCE_DIR) + "/samples/" + s.sample);
        pc.SetVersion(s.version);
    });
    if (s.remove) {
        auto [host, exe] = pcs->Run("idesetup", std::string("/D:") + s.driver, kAnswers);
        EXPECT_EQ(host.exitCode, 0);
        EXPECT_EQ(exe.exitCode, 0);
    }
    return pcs;
}

class FaultSweep : public ::testing::TestWithParam<Scenario> {};

TEST_P(FaultSweep, EveryFailingCallEndsAlikeInBoth)
{
    SKIP_WITHOUT_EXECUTABLES();
    const Scenario &s = GetParam();
    const std::string program = s.remove ? "ideremove" : "idesetup";
    const std::string tail = std::string("/D:") + s.driver;

    auto [cleanHost, cleanExe] = Prepared(s)->Run(program, tail, kAnswers);
    worlds::ExpectSameOutcome(cleanHost, cleanExe);
    const int calls = cleanHost.ioCalls;
    ASSERT_GT(calls, 20);

    for (int nth = 1; nth <= calls + 1; nth++) {
        SCOPED_TRACE("failing call " + std::to_string(nth));
        std::unique_ptr<worlds::Pair> pcs = Prepared(s);
        pcs->host.FailNthIoCall(nth);
        pcs->exe.FailNthIoCall(nth);
        auto [host, exe] = pcs->Run(program, tail, kAnswers);
        worlds::ExpectSameOutcome(host, exe);
        worlds::ExpectSamePc(pcs->host, pcs->exe);
        if (HasFailure())
            break; // the first call that tells them apart tells the story
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, FaultSweep,
                         ::testing::Values(Scenario{"win98-k6417", "K6417", false, sim::Version::Win98},
                                           Scenario{"win98-k6417", "KQNEO", false, sim::Version::Win98},
                                           Scenario{"win98-k6407", "K6407", false, sim::Version::Win98},
                                           Scenario{"win95-none", "K6417", false, sim::Version::Win95},
                                           Scenario{"win98-k6417", "K6417", false, sim::Version::NT},
                                           Scenario{"win98-k6417", "K6417", true, sim::Version::Win98},
                                           Scenario{"win98-k6417", "KQNEO", true, sim::Version::Win98},
                                           Scenario{"win98-k6407", "K6407", true, sim::Version::Win98},
                                           Scenario{"win95-none", "K6417", true, sim::Version::Win95},
                                           Scenario{"win98-k6417", "K6417", true, sim::Version::NT}),
                         [](const ::testing::TestParamInfo<Scenario> &info) {
                             const Scenario &s = info.param;
                             std::string name = std::string(s.remove ? "remove_" : "install_") + s.driver + "_" +
                                                s.sample + (s.version == sim::Version::NT ? "_as_nt" : "");
                             for (char &ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

} // namespace
