// readonly_test.cpp - read-only files: a driver disk on CD (every file
// read-only), a read-only driver file left in iosubsys or options\cabs, a
// read-only class INF. The programs delete and overwrite them all the same
// and leave writable copies behind, so that a later run can replace them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs.h"
#include "sim.h"
#include "testsupport.h"

namespace {

using testsupport::SamplePath;

const std::string kInf = testsupport::kInfFolder;
const std::string kIosubsys = testsupport::kIosubsysFolder;
const std::string kCabs = testsupport::kCabsFolder;

struct Step {
    const sim::Program &(*program)();
    const char *tail;
};

struct ReadOnlyCase {
    const char *name;
    std::vector<std::string> readOnly;  // files made read-only before the first step
    std::vector<Step> steps;
    std::vector<std::string> gone;      // files the last step leaves deleted
    std::vector<std::string> writable;  // files that are there, writable, afterwards
};

const std::vector<std::string> kDriverDisk = {"A:\\ORVHDD.INF", "A:\\K6417.MPD", "A:\\IDEVSD.VXD",
                                              "A:\\K6407.MPD", "A:\\KQHDD.INF", "A:\\KQIDE.MPD"};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const ReadOnlyCase kCases[] = {
    {"installed from a CD: the copies are writable",
     kDriverDisk,
     {{host::IdeSetup, "/D:K6417"}},
     {kInf + "OTHER\\OEM3.INF"},
     {kIosubsys + "K6417.MPD", kIosubsys + "IDEVSD.VXD", kInf + "MSHDC.INF", kInf + "MSHDC.ING"}},
    {"an upgrade replaces a read-only driver file and OEM INF",
     {kIosubsys + "K6417.MPD", kInf + "OTHER\\OEM3.INF"},
     {{host::IdeSetup, "/D:K6417"}},
     {kInf + "OTHER\\OEM3.INF"},
     {kIosubsys + "K6417.MPD", kIosubsys + "IDEVSD.VXD"}},
    {"the remover deletes read-only driver files, also in options\\cabs",
     {kIosubsys + "K6417.MPD", kInf + "OTHER\\OEM3.INF", kCabs + "ORVHDD.INF", kCabs + "K6417.MPD"},
     {{host::IdeRemove, "/D:K6417 /PRELOAD"}},
     {kIosubsys + "K6417.MPD", kInf + "OTHER\\OEM3.INF", kCabs + "ORVHDD.INF", kCabs + "K6417.MPD"},
     {}},
    {"a read-only class INF is patched, restored and patched again",
     {kInf + "MSHDC.INF"},
     {{host::IdeSetup, "/D:K6417"}, {host::IdeRemove, "/D:K6417"}, {host::IdeSetup, "/D:K6417"}},
     {},
     {kInf + "MSHDC.INF", kInf + "MSHDC.ING"}},
    {"installed twice from a CD, removed in between",
     kDriverDisk,
     {{host::IdeSetup, "/D:K6417"}, {host::IdeRemove, "/D:K6417"}, {host::IdeSetup, "/D:K6417"}},
     {},
     {kIosubsys + "K6417.MPD", kIosubsys + "IDEVSD.VXD", kInf + "MSHDC.INF", kInf + "MSHDC.ING"}},
};

TEST(ReadOnlyFiles, AreDeletedAndReplacedAndCopiesStayWritable)
{
    for (const ReadOnlyCase &c : kCases) {
        SCOPED_TRACE(c.name);
        sim::Pc pc;
        pc.LoadFolder(SamplePath("win98-k6417"));
        const std::string driver = *pc.File("A:\\K6417.MPD");
        const std::string original = *pc.File(kInf + "MSHDC.INF");
        for (const std::string &f : c.readOnly)
            pc.SetReadOnly(f);
        sim::RunResult r;
        for (const Step &s : c.steps) {
            pc.SetAnswers({"yes", "now"});
            r = pc.Run(s.program(), s.tail);
            ASSERT_EQ(r.Lines("exit"), std::vector<std::string>{"exit code=0"});
        }
        for (const std::string &f : c.gone)
            EXPECT_FALSE(pc.File(f)) << f;
        for (const std::string &f : c.writable) {
            EXPECT_TRUE(pc.File(f)) << f;
            EXPECT_FALSE(pc.ReadOnly(f)) << f;
        }
        if (c.steps.back().program == host::IdeSetup) {
            // The new driver is in place and the class INF holds the patch,
            // its backup the class INF as it was.
            EXPECT_EQ(pc.File(kIosubsys + "K6417.MPD"), driver);
            EXPECT_NE(pc.File(kInf + "MSHDC.INF"), original);
            EXPECT_EQ(pc.File(kInf + "MSHDC.ING"), original);
        }
    }
}

// A work file that an earlier, stopped patch left read-only is written anew.
TEST(ReadOnlyFiles, AReadOnlyWorkFileIsWrittenAnew)
{
    sim::Pc pc;
    pc.LoadFolder(SamplePath("win98-k6417"));
    pc.AddFile(kInf + "MSHDC.1", "left over");
    pc.SetReadOnly(kInf + "MSHDC.1");
    const std::string original = *pc.File(kInf + "MSHDC.INF");
    pc.SetAnswers({"yes", "now"});
    pc.Run(host::IdeSetup(), "/D:K6417");
    EXPECT_FALSE(pc.File(kInf + "MSHDC.1"));
    EXPECT_EQ(pc.File(kInf + "MSHDC.ING"), original);
    EXPECT_NE(pc.File(kInf + "MSHDC.INF"), original);
}

} // namespace
