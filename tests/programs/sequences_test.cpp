// sequences_test.cpp - installs and removals of random drivers on random
// bundled PCs, with runs that a failing call or a power cut breaks in
// between, as a user who meets every mishap in turn would make them. After
// every run:
//   - the backup mshdc.ing, when there is one, is the class INF from before
//     any driver;
//   - a run that shows "Setup Complete!" leaves every driver file that the
//     class INF names in iosubsys;
//   - a run that shows "Remove Complete!" leaves the class INF without the
//     driver's patch;
//   - a removal that runs to its restart gives back the class INF from
//     before any driver.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "programs.h"
#include "sim.h"
#include "testsupport.h"

namespace {

using testsupport::kBackupFile;
using testsupport::kClassInfFile;
using testsupport::kIosubsysFolder;

const char *const kSamples[] = {"win98-k6417", "win98-k6407", "win95-none"};
const char *const kDrivers[] = {"K6417", "K6407", "KQNEO"};
// Calls whose failure the programs must live through: the file and
// registry calls that change or read what they work on.
const char *const kFailing[] = {"CopyFileA", "MoveFileA", "DeleteFileA", "CreateFileA", "ReadFile",
                                "WriteFile", "CloseHandle", "GetFileAttributesA", "RegDeleteKeyA",
                                "RegOpenKeyExA", "RegEnumKeyExA", "RegQueryValueExA"};

// The miniport driver files the class INF names as port drivers
// ("PortDriver,,NAME.mpd"; Windows' own drivers are not ours to check).
std::vector<std::string> NamedDriverFiles(const std::string &classInf)
{
    std::vector<std::string> files;
    const std::string key = "PortDriver,,";
    for (size_t at = classInf.find(key); at != std::string::npos; at = classInf.find(key, at + 1)) {
        size_t start = at + key.size(), end = classInf.find_first_of("\r\n \t", start);
        std::string name = classInf.substr(start, end - start);
        if (name.size() > 4 && (name.compare(name.size() - 4, 4, ".mpd") == 0 ||
                                name.compare(name.size() - 4, 4, ".MPD") == 0))
            files.push_back(name);
    }
    return files;
}

bool HoldsPatch(const std::string &classInf)
{
    return classInf.find("%MF\\MASTERPRIMARY.DeviecDesc%") != std::string::npos;
}

bool Shows(const sim::RunResult &r, const std::string &text)
{
    return r.Transcript().find(text) != std::string::npos;
}

TEST(Sequences, RandomMishapsNeverLeaveThePcWorseOff)
{
    std::mt19937 random(20261213);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int sequence = 0; sequence < 400; sequence++) {
        const std::string sample = kSamples[pick(3)];
        sim::Pc pc;
        pc.LoadFolder(testsupport::SamplePath(sample));
        const std::string original = *pc.File(kClassInfFile);
        std::ostringstream story;
        story << "sequence " << sequence << " on " << sample << ":\n";
        for (int step = 0; step < 10; step++) {
            const bool install = pick(3) != 0;
            const std::string tail = std::string("/D:") + kDrivers[pick(3)];
            const int mishap = pick(4); // 0, 1: none; 2: a failing call; 3: a power cut
            if (mishap == 2)
                pc.Fail({kFailing[pick(int(std::size(kFailing)))], 1 + pick(4), 31});
            if (mishap == 3)
                pc.CutPowerAt(1 + pick(1500));
            sim::RunResult r = pc.Run(install ? host::IdeSetup() : host::IdeRemove(), tail);
            pc.ClearFailures();
            story << (install ? "idesetup " : "ideremove ") << tail << (mishap == 2 ? " with a failing call" : "")
                  << (mishap == 3 ? " with a power cut" : "") << ":\n" << r.Transcript();
            SCOPED_TRACE(story.str());

            ASSERT_FALSE(r.crashed);
            const std::string classInf = pc.File(kClassInfFile).value_or("");
            if (pc.File(kBackupFile))
                ASSERT_EQ(*pc.File(kBackupFile), original) << "the backup is not the class INF before any driver";
            if (Shows(r, "Setup Complete!"))
                for (const std::string &driver : NamedDriverFiles(classInf))
                    ASSERT_TRUE(pc.File(kIosubsysFolder + driver).has_value())
                        << "the class INF names " << driver << ", which is not in iosubsys";
            if (Shows(r, "Remove Complete!"))
                ASSERT_FALSE(HoldsPatch(classInf)) << "the class INF still holds the patch";
            if (!install && !r.Lines("restart").empty())
                ASSERT_EQ(classInf, original) << "a finished removal did not give back the class INF";
        }
    }
}

} // namespace
