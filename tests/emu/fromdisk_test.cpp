// fromdisk_test.cpp - the driver disk as people get it: the installer and
// the remover started from the floppy image in drive A: and from the CD
// image in drive D: (every file read-only) leave each bundled PC exactly as
// the same runs from the drive_a folder do; for the host build and for the
// executables on the emulator, these taken from the image itself. The
// images are the win32 build's disk target's; where they are not built,
// or the tools that read them are missing, the tests skip and say so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "diskimages.h"
#include "realexe.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

struct Step {
    std::string program; // idesetup or ideremove
    std::string tail;
    std::vector<std::string> answers;
};

struct Sample {
    const char *name;
    std::vector<Step> steps;
};

const Sample kSamples[] = {
    {"win98-k6417",
     {{"idesetup", "/D:K6417", {"yes", "later"}},
      {"ideremove", "/D:K6417 /PRELOAD", {"yes", "now"}},
      {"idesetup", "/D:KQNEO", {"yes", "now"}}}},
    {"win98-k6407", {{"idesetup", "/D:K6407", {"yes", "now"}}, {"ideremove", "/D:K6407", {"yes"}}}},
    {"win95-none", {{"idesetup", "/D:K6417", {"yes"}}, {"ideremove", "/D:K6417", {"yes"}}}},
};

struct Disk {
    const char *name;
    std::string (*image)();
    const char *inFolder; // the image's name in the machine folder
    const char *current;  // where the programs are started
};

const Disk kDisks[] = {
    {"floppy", [] { return diskimages::FloppyImage(); }, "drive_a.img", "A:\\"},
    {"CD", [] { return diskimages::CdImage(); }, "drive_d.iso", "D:\\"},
};

enum class Build { Host, Executables };

struct Case {
    const Sample *sample;
    const Disk *disk;
    Build build;
};

std::string NameOf(const Case &c)
{
    std::string name = std::string(c.sample->name) + "_from_the_" + c.disk->name +
                       (c.build == Build::Host ? "_host_build" : "_executables");
    for (char &ch : name)
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

void PrintTo(const Case &c, std::ostream *os) { *os << NameOf(c); }

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (const Sample &s : kSamples)
        for (const Disk &d : kDisks)
            for (Build b : {Build::Host, Build::Executables})
                cases.push_back({&s, &d, b});
    return cases;
}

// The sample's machine folder with the image in place of drive_a/, the
// programs started from the image's drive.
fs::path LayOut(const Sample &sample, const Disk &disk, const fs::path &into)
{
    fs::copy(testsupport::SamplePath(sample.name), into, fs::copy_options::recursive);
    fs::remove_all(into / "drive_a");
    fs::copy_file(disk.image(), into / disk.inFolder);
    std::string ini = testsupport::ReadBytes(into / "machine.ini");
    ini = std::regex_replace(ini, std::regex("current = A:\\\\"), std::string("current = ") + disk.current + "\\");
    std::ofstream(into / "machine.ini", std::ios::binary) << ini;
    return into;
}

// What a run leaves to compare.
struct Ran {
    std::string transcript;
    int exitCode = 0;
};

// The programs of one build on one PC: the host build's, or the
// executables loaded from the named drive's files (or from the win32
// build's folder when no drive is named).
class Programs {
public:
    Programs(Build build, const sim::Pc &pc, char drive) : build_(build)
    {
        if (build != Build::Executables)
            return;
        for (const auto &[name, file] : {std::make_pair("idesetup", "IDESETUP.EXE"),
                                          std::make_pair("ideremov", "IDEREMOV.EXE")}) {
            if (drive) {
                std::optional<std::string> bytes = pc.File(std::string(1, drive) + ":\\" + file);
                if (!bytes)
                    throw std::runtime_error(std::string(file) + " is not on the disk");
                owned_.push_back(emu::Executable::FromBytes(name, *bytes));
            }
        }
    }

    const sim::Program &Of(const std::string &program) const
    {
        if (build_ == Build::Host)
            return realexe::HostProgram(program);
        if (!owned_.empty())
            return owned_[program == "idesetup" ? 0 : 1]->Program();
        return realexe::Executable(program)->Program();
    }

private:
    Build build_;
    std::vector<std::unique_ptr<emu::Executable>> owned_;
};

std::vector<Ran> RunSteps(sim::Pc &pc, const Programs &programs, const std::vector<Step> &steps)
{
    std::vector<Ran> ran;
    for (const Step &s : steps) {
        pc.SetAnswers(s.answers);
        sim::RunResult r = pc.Run(programs.Of(s.program), s.tail);
        ran.push_back({r.Transcript(), r.exitCode});
    }
    return ran;
}

// The files of drive C:, by path.
std::vector<std::string> DriveC(const sim::Pc &pc)
{
    std::vector<std::string> files;
    for (const std::string &f : pc.Files())
        if (f.rfind("C:", 0) == 0)
            files.push_back(f);
    return files;
}

class FromTheDisk : public ::testing::TestWithParam<Case> {};

TEST_P(FromTheDisk, LeavesThePcAsTheRunsFromTheDriveAFolderDo)
{
    SKIP_WITHOUT_DISK_IMAGES();
    const Case &c = GetParam();
    if (c.build == Build::Executables)
        SKIP_WITHOUT_EXECUTABLES();
    testsupport::TempFolder tmp;
    const fs::path machine = LayOut(*c.sample, *c.disk, tmp.path() / "pc");
    const std::string image = testsupport::ReadBytes(machine / c.disk->inFolder);

    sim::Pc fromFolder, fromImage;
    fromFolder.LoadFolder(testsupport::SamplePath(c.sample->name));
    fromImage.LoadFolder(machine.string());
    const Programs folderPrograms(c.build, fromFolder, 0);
    const Programs imagePrograms(c.build, fromImage, c.disk->current[0]);

    std::vector<Ran> expected = RunSteps(fromFolder, folderPrograms, c.sample->steps);
    std::vector<Ran> got = RunSteps(fromImage, imagePrograms, c.sample->steps);
    for (size_t i = 0; i < expected.size(); i++) {
        SCOPED_TRACE(c.sample->steps[i].program + " " + c.sample->steps[i].tail);
        EXPECT_EQ(got[i].transcript, expected[i].transcript);
        EXPECT_EQ(got[i].exitCode, expected[i].exitCode);
    }
    // (Both ran the whole installation, not stopped alike at a missing file.)
    EXPECT_NE(got.front().transcript.find("restart flags=2 result=1"), std::string::npos) << got.front().transcript;

    ASSERT_EQ(DriveC(fromImage), DriveC(fromFolder));
    for (const std::string &f : DriveC(fromFolder)) {
        EXPECT_TRUE(fromImage.File(f) == fromFolder.File(f)) << f << " differs";
        EXPECT_EQ(fromImage.ReadOnly(f), fromFolder.ReadOnly(f)) << f;
    }
    EXPECT_EQ(fromImage.ExportRegistry(), fromFolder.ExportRegistry());

    fromImage.SaveFolder(machine.string());
    EXPECT_EQ(testsupport::ReadBytes(machine / c.disk->inFolder), image) << "the image was written";
    EXPECT_FALSE(fs::exists(machine / "drive_a")) << "the disk was saved as a folder";
}

INSTANTIATE_TEST_SUITE_P(EachBundledPc, FromTheDisk, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case> &info) { return NameOf(info.param); });

} // namespace
