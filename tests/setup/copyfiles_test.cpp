// copyfiles_test.cpp - copying the driver file and idevsd.vxd from the
// driver disk into iosubsys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup.h"
#include "sim.h"
#include "testsupport.h"
#include "text.h"

namespace {

const std::string kIosubsys = testsupport::kIosubsysFolder;

struct CopyCase {
    const char *name;
    const char *current;    // the folder the installer was started in
    bool withDriverSource, withIosubsys;
    // The rows show the copy order: failing call 1 leaves both old files in place, while failing
    // call 2 leaves the new driver beside the old vxd, so the driver file is copied first.
    int failingCopy;        // the CopyFileA that fails (a floppy read error); 0 none
    // Read only when withIosubsys is set; they say whether each iosubsys file ends up holding the
    // disk's contents or keeps the old ones.
    bool driverCopied, vxdCopied;
    const char *notCopied;  // the file the message names; nullptr: no message
};

// A copy that fails is said and stops the copies: the installer ends
// there, and its completion dialog never claims the driver is in place.
const CopyCase kCases[] = {
    {"drive root", "A:\\", true, true, 0, true, true, nullptr},
    {"sub folder", "A:\\WIN98", true, true, 0, true, true, nullptr},
    {"missing driver source", "A:\\", false, true, 0, false, false, "k6417.mpd"},
    {"the driver file can't be read", "A:\\", true, true, 1, false, false, "k6417.mpd"},
    {"idevsd.vxd can't be read", "A:\\", true, true, 2, true, false, "idevsd.vxd"},
    {"no iosubsys folder", "A:\\", true, false, 0, false, false, "k6417.mpd"},
};

TEST(CopyDriverFiles, CopiesFromTheCurrentFolderAndOverwrites)
{
    for (const CopyCase &c : kCases) {
        SCOPED_TRACE(c.name);
        sim::Pc pc;
        // c.current[3] is nonzero only when the folder goes past the three characters of a drive
        // root, so "A:\" stays "A:\" while "A:\WIN98" becomes "A:\WIN98\", and file names can then
        // be appended directly.
        const std::string disk = std::string(c.current) + (c.current[3] ? "\\" : "");
        pc.SetCurrentFolder(c.current);
        pc.AddFolder(disk);
        if (c.withDriverSource)
            pc.AddFile(disk + "k6417.mpd", "NEW DRIVER");
        // idevsd.vxd is always on the disk; only the driver source varies between rows.
        pc.AddFile(disk + "idevsd.vxd", "NEW VXD");
        if (c.withIosubsys) {
            // The old files are added under upper-case names but read back at the end under
            // lower-case ones, so the checks rely on the simulated file system matching names
            // without regard to case.
            pc.AddFile(kIosubsys + "K6417.MPD", "OLD DRIVER");
            pc.AddFile(kIosubsys + "IDEVSD.VXD", "OLD VXD");
        }
        if (c.failingCopy)
            pc.Fail({"CopyFileA", c.failingCopy, 31});
        int result = -1;
        sim::RunResult run = pc.Invoke([&] {
            // Reset the global state so no row sees what an earlier row left; DriverFile is filled
            // in the way the variant's texts would name it.
            ProgramState = ProgramStateData{};
            CopyText(ProgramState.DriverFile, sizeof ProgramState.DriverFile, "k6417.mpd");
            result = CopyDriverFiles();
        });
        // CopyDriverFiles returns 1 when both files were copied and 0 whenever it showed the error
        // box.
        EXPECT_EQ(result, c.notCopied ? 0 : 1);
        std::vector<std::string> boxes;
        if (c.notCopied)
            boxes.push_back(std::string("message-box caption=\"SET UP ERROR!\" text=\"Setup could not copy ") +
                            c.notCopied + "! Please run setup again. \" buttons=ok answer=ok");
        EXPECT_EQ(run.Lines("message-box"), boxes);
        // With no iosubsys folder the copy fails on the driver file and the folder is not created.
        if (!c.withIosubsys) {
            EXPECT_FALSE(pc.HasFolder(kIosubsys));
            continue;
        }
        EXPECT_EQ(*pc.File(kIosubsys + "k6417.mpd"), c.driverCopied ? "NEW DRIVER" : "OLD DRIVER");
        EXPECT_EQ(*pc.File(kIosubsys + "idevsd.vxd"), c.vxdCopied ? "NEW VXD" : "OLD VXD");
    }
}

TEST(Text, JoinPathNeverDoublesABackslashAndRefusesWhatDoesNotFit)
{
    struct Row {
        const char *folder, *name;
        // Buffer size including the terminating NUL: "C:\W\abcd" is 9 characters plus NUL, so it
        // fits in 10, but "C:\W\abcde" needs 11 and is refused.
        int size;
        const char *expected; // nullptr: refused
    } rows[] = {
        {"A:\\", "k6417.mpd", 260, "A:\\k6417.mpd"},
        {"A:\\DISK", "k6417.mpd", 260, "A:\\DISK\\k6417.mpd"},
        {"C:\\WINDOWS", "", 260, "C:\\WINDOWS\\"},
        {"C:\\W", "abc", 10, "C:\\W\\abc"},
        {"C:\\W", "abcd", 10, "C:\\W\\abcd"},
        {"C:\\W", "abcde", 10, nullptr},
    };
    for (const Row &r : rows) {
        // Prefilled so that a refusal must visibly clear out to an empty string.
        char out[260] = "garbage";
        int ok = JoinPath(out, r.size, r.folder, r.name);
        EXPECT_EQ(ok, r.expected != nullptr) << r.folder << " + " << r.name;
        EXPECT_STREQ(out, r.expected ? r.expected : "");
    }
}

} // namespace
