// media_test.cpp - drives that can't be written, a write-protected floppy
// and a CD: every call that would write there fails with the medium's
// error and changes nothing; reading works; the programs run from such a
// disk as from a writable one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "programs.h"
#include "sim.h"
#include "testsupport.h"

namespace {

constexpr DWORD kErrorWriteProtect = 19;

struct MediumCase {
    const char *name;
    sim::Medium medium;
    DWORD error; // what Windows 95/98 answer a write there with
};

const MediumCase kMedia[] = {
    {"a write-protected floppy", sim::Medium::WriteProtectedFloppy, kErrorWriteProtect},
    {"a CD", sim::Medium::Cd, ERROR_ACCESS_DENIED},
};

// A handle's call as a BOOL: the handle closed again when it was opened.
BOOL Opened(HANDLE h) { return h == INVALID_HANDLE_VALUE ? FALSE : CloseHandle(h); }

struct Write {
    const char *what;
    std::function<BOOL()> call;
};

const std::vector<Write> kWrites = {
    {"open a file for writing",
     [] { return Opened(CreateFileA("A:\\K6417.MPD", GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL)); }},
    {"truncate a file",
     [] { return Opened(CreateFileA("A:\\K6417.MPD", GENERIC_READ, 0, NULL, CREATE_ALWAYS, 0, NULL)); }},
    {"make a new file", [] { return Opened(CreateFileA("A:\\NEW.TXT", GENERIC_WRITE, 0, NULL, 1, 0, NULL)); }},
    {"make a file by opening it always",
     [] { return Opened(CreateFileA("A:\\SUB\\NEW.TXT", GENERIC_READ, 0, NULL, 4, 0, NULL)); }},
    {"copy onto a file", [] { return CopyFileA("C:\\DRIVER.MPD", "A:\\K6417.MPD", FALSE); }},
    {"copy to a new name", [] { return CopyFileA("C:\\DRIVER.MPD", "A:\\COPY.MPD", FALSE); }},
    {"copy within the disk", [] { return CopyFileA("A:\\K6417.MPD", "A:\\SUB\\K6417.MPD", FALSE); }},
    {"delete a file", [] { return DeleteFileA("A:\\K6417.MPD"); }},
    {"move a file", [] { return MoveFileA("A:\\K6417.MPD", "A:\\SUB\\K6417.MPD"); }},
    {"change a file's attributes", [] { return SetFileAttributesA("A:\\K6417.MPD", FILE_ATTRIBUTE_READONLY); }},
};

// A PC whose drive A: holds the medium: a file and a folder on it, and a
// file on C: to copy from.
void Build(sim::Pc &pc, sim::Medium medium)
{
    pc.AddFile("A:\\K6417.MPD", "driver");
    pc.AddFolder("A:\\SUB");
    pc.AddFile("C:\\DRIVER.MPD", "another driver");
    pc.SetReadOnlyMedium('A', medium);
}

TEST(ReadOnlyMedia, EveryWriteFailsWithTheMediumsErrorAndChangesNothing)
{
    for (const MediumCase &m : kMedia) {
        for (const Write &w : kWrites) {
            SCOPED_TRACE(std::string(m.name) + ": " + w.what);
            sim::Pc pc;
            Build(pc, m.medium);
            const std::vector<std::string> before = pc.Files();
            BOOL ok = TRUE;
            DWORD error = 0, attributes = 0;
            sim::RunResult r = pc.Invoke([&] {
                ok = w.call();
                error = GetLastError();
                attributes = GetFileAttributesA("A:\\K6417.MPD");
            });
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, m.error);
            EXPECT_EQ(pc.Files(), before);
            EXPECT_EQ(pc.File("A:\\K6417.MPD"), "driver");
            EXPECT_EQ(attributes, DWORD(FILE_ATTRIBUTE_ARCHIVE));
            EXPECT_TRUE(r.changes.empty());
            EXPECT_EQ(pc.OpenFiles(), 0);
        }
    }
}

// A copy of the PC has the same disk in its drive.
TEST(ReadOnlyMedia, ACopyOfThePcKeepsThem)
{
    for (const MediumCase &m : kMedia) {
        SCOPED_TRACE(m.name);
        sim::Pc pc;
        Build(pc, m.medium);
        sim::Pc copy(pc);
        DWORD error = 0;
        copy.Invoke([&] {
            EXPECT_FALSE(DeleteFileA("A:\\K6417.MPD"));
            error = GetLastError();
        });
        EXPECT_EQ(error, m.error);
        EXPECT_TRUE(copy.File("A:\\K6417.MPD"));
    }
}

// Reading the disk, and writing elsewhere, work as on any drive.
TEST(ReadOnlyMedia, ReadingTheDiskAndWritingOtherDrivesWork)
{
    for (const MediumCase &m : kMedia) {
        SCOPED_TRACE(m.name);
        sim::Pc pc;
        Build(pc, m.medium);
        pc.Invoke([&] {
            HANDLE h = CreateFileA("A:\\K6417.MPD", GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            char buf[16] = "";
            DWORD read = 0;
            EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &read, NULL));
            EXPECT_EQ(std::string(buf, read), "driver");
            EXPECT_TRUE(CloseHandle(h));
            OFSTRUCT of;
            EXPECT_NE(OpenFile("A:\\K6417.MPD", &of, OF_EXIST), HFILE_ERROR);
            EXPECT_TRUE(CopyFileA("A:\\K6417.MPD", "C:\\K6417.MPD", FALSE));
            EXPECT_TRUE(DeleteFileA("C:\\DRIVER.MPD"));
        });
        EXPECT_EQ(pc.File("C:\\K6417.MPD"), "driver");
        EXPECT_FALSE(pc.File("C:\\DRIVER.MPD"));
    }
}

// The programs never write to their driver disk: installed and removed
// from a write-protected floppy or a CD (every file read-only), each
// bundled PC ends as when they ran from a writable disk.
TEST(ReadOnlyMedia, TheProgramsRunFromThemAsFromAWritableDisk)
{
    struct Step {
        const sim::Program &(*program)();
        const char *tail;
    };
    const std::vector<std::pair<const char *, std::vector<Step>>> samples = {
        {"win98-k6417", {{host::IdeSetup, "/D:K6417"}, {host::IdeRemove, "/D:K6417 /PRELOAD"}}},
        {"win98-k6407", {{host::IdeSetup, "/D:K6407"}, {host::IdeRemove, "/D:K6407 /PRELOAD"}}},
        {"win95-none", {{host::IdeSetup, "/D:K6417"}, {host::IdeRemove, "/D:K6417"}}},
    };
    for (const auto &[sample, steps] : samples) {
        for (const MediumCase &m : kMedia) {
            SCOPED_TRACE(std::string(sample) + " from " + m.name);
            sim::Pc writable, readOnly;
            writable.LoadFolder(testsupport::SamplePath(sample));
            readOnly.LoadFolder(testsupport::SamplePath(sample));
            readOnly.SetReadOnlyMedium('A', m.medium);
            if (m.medium == sim::Medium::Cd)
                for (const std::string &f : readOnly.Files())
                    if (f.rfind("A:", 0) == 0)
                        readOnly.SetReadOnly(f);
            for (const Step &s : steps) {
                writable.SetAnswers({"yes"});
                readOnly.SetAnswers({"yes"});
                EXPECT_EQ(readOnly.Run(s.program(), s.tail).Transcript(),
                          writable.Run(s.program(), s.tail).Transcript());
            }
            EXPECT_EQ(readOnly.Files(), writable.Files());
            for (const std::string &f : writable.Files()) {
                EXPECT_EQ(readOnly.File(f), writable.File(f)) << f;
                if (f.rfind("C:", 0) == 0)
                    EXPECT_FALSE(readOnly.ReadOnly(f)) << f;
            }
            EXPECT_EQ(readOnly.ExportRegistry(), writable.ExportRegistry());
        }
    }
}

} // namespace
