// classinf_test.cpp - the class INF patch and its commit: golden files per
// variant, the patcher's paths, the already-installed stop, the failures
// that must keep the class INF as it was, and whole runs of the installer.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "classinf.h"
#include "inftexts.h"
#include "programs.h"
#include "program.h"
#include "remove.h"
#include "setup.h"
#include "sim.h"
#include "testsupport.h"

namespace {

// Tests the class INF patch and its commit on a simulated PC (sim::Pc). Each test loads files into
// the simulation, runs PatchClassInf or CommitClassInf inside pc.Invoke with a fresh ProgramState,
// and then compares the class INF, the work file MSHDC.1 and the backup MSHDC.ING byte for byte.
// The patch only ever writes the work file and leaves the class INF as it was; only the commit
// puts the work file in its place. Golden and path cases check the patched text. The other suites
// check the already-installed stop, injected file-call failures, and whole installer runs on a
// sample machine folder.
const std::string kInf = testsupport::kInfFolder;
const std::string kClassInf = kInf + "MSHDC.INF";
const std::string kWork = kInf + "MSHDC.1";
const std::string kBackup = kInf + "MSHDC.ING";
const std::string kVendor = "A:\\ORVHDD.INF";
const char kAlreadyInstalled[] =
    "message-box caption=\"SET UP ERROR!\" text=\"Driver already has been installed! Setup fail! \" "
    "buttons=ok answer=ok";

using testsupport::Crlf;

// The search resumes after the inserted text, so a replacement that itself contains from is not
// replaced again; for example, Replace("@M@M", "@M", "x") gives "xx".
std::string Replace(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Read in binary so CR LF pairs and Ctrl-Z bytes reach the simulation unchanged.
std::string ReadData(const std::string &relative)
{
    std::ifstream in(std::string(IDE_SOURCE_DIR) + "/tests/data/classinf/" + relative,
                     std::ios::binary);
    // A missing data file is recorded as a non-fatal failure, and the function returns an empty
    // string.
    EXPECT_TRUE(in.good()) << relative;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Run PatchClassInf for a variant, as the installer's step does.
int Patch(sim::Pc &pc, DriverVariant variant, sim::RunResult *run = nullptr,
          std::string *driverFile = nullptr)
{
    // Stays -1 when the invoked code never comes back from PatchClassInf, as when the installer
    // exits the process.
    int result = -1;
    sim::RunResult r = pc.Invoke([&] {
        // Resets all program state, so no variant, form or driver file carries over from an
        // earlier call.
        ProgramState = ProgramStateData{};
        ProgramState.Form = &SetupForm;
        ProgramState.Variant = variant;
        result = PatchClassInf();
        // This is reached only if PatchClassInf returned; the already-installed test relies on
        // driverFile keeping its "unset" value.
        if (driverFile)
            *driverFile = ProgramState.DriverFile;
    });
    if (run)
        *run = r;
    return result;
}

int Commit(sim::Pc &pc)
{
    int result = -1;
    // As with Patch, -1 remains when the commit does not return.
    pc.Invoke([&] { result = CommitClassInf(); });
    return result;
}

// What WriteDriverSections writes for a variant over the vendor INFs of from.
std::string DriverSections(const sim::Pc &from, DriverVariant variant)
{
    // A separate PC, so producing the expected text neither changes the files of from nor adds to
    // its file-call count.
    sim::Pc pc;
    for (const char *vendorInf : {"A:\\ORVHDD.INF", "A:\\KQHDD.INF"})
        if (auto bytes = from.File(vendorInf))
            pc.AddFile(vendorInf, *bytes);
    pc.Invoke([&] {
        ProgramState = ProgramStateData{};
        ProgramState.Variant = variant;
        TextFile out;
        TextOpenWrite(&out, "C:\\SECTIONS.INF");
        WriteDriverSections(&out);
        TextClose(&out);
    });
    // Empty when nothing was written.
    return pc.File("C:\\SECTIONS.INF").value_or("");
}

// Written with bare LF; every test passes it through Crlf before adding it to a PC.
const char kSmallVendorInf[] = "[DUAL_MASTER_IDE.RegHW]\nHKR,,A,,1\n[DrvArg.Reg]\nHKR,,B,,2\n";

// The three model lines that an installation of a variant left behind.
std::string ModelLines(DriverVariant variant)
{
    const DriverInfTexts *t = InfTextsFor(variant);
    return std::string(t->PciModelLine) + t->PrimaryModelLine + t->SecondaryModelLine;
}

// --- Golden files: a class INF and a vendor INF per variant ---

struct GoldenCase {
    const char *folder;
    DriverVariant variant;
    const char *vendorInf;
};

// Each folder holds the input mshdc.inf, the expected work file mshdc.1, and the vendor INF named
// here, which is put on A:.
const GoldenCase kGoldenCases[] = {
    {"k6407", K6407, "orvhdd.inf"},
    {"k6417", K6417, "orvhdd.inf"},
    {"kqneo", KQNEO, "kqhdd.inf"},
};

// Lets gtest print a case by its folder name in failure messages.
void PrintTo(const GoldenCase &c, std::ostream *os) { *os << c.folder; }

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, PatchWritesTheExpectedWorkFileAndCommitPutsItInPlace)
{
    const GoldenCase &c = GetParam();
    const std::string folder = std::string(c.folder) + "/";
    const std::string classInf = ReadData(folder + "mshdc.inf");
    const std::string expected = ReadData(folder + "mshdc.1");
    sim::Pc pc;
    pc.AddFile(kClassInf, classInf);
    pc.AddFile(std::string("A:\\") + c.vendorInf, ReadData(folder + c.vendorInf));

    // ASSERT, because the later checks mean nothing if the patch failed.
    ASSERT_EQ(Patch(pc, c.variant), 1);
    EXPECT_EQ(pc.File(kWork), expected);
    // The patch must not touch the class INF; only the commit below changes it.
    EXPECT_EQ(pc.File(kClassInf), classInf);

    // After the commit the class INF is the patched text, the backup holds the old class INF, and
    // the work file is gone.
    EXPECT_EQ(Commit(pc), 1);
    EXPECT_EQ(pc.File(kClassInf), expected);
    EXPECT_EQ(pc.File(kBackup), classInf);
    EXPECT_FALSE(pc.File(kWork).has_value());
}

INSTANTIATE_TEST_SUITE_P(Variants, Golden, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase> &i) {
                             // The folder names are valid gtest names, so they serve as the test
                             // name suffixes.
                             return std::string(i.param.folder);
                         });

// --- The patcher's paths (variant 1 over a small vendor INF) ---
//
// In the texts: @M a model line of the K6417, @D what WriteDriverSections
// writes, @F and @S the driver's [ControlFlags] and [Strings] lines. The
// class INF is written with CR LF unless bareLf is set; the work file is
// always expected with CR LF.

struct PathCase {
    const char *name;
    std::string classInf;
    std::string workFile;
    // What PatchClassInf must return: 1 when the driver text was put in, 0 when no insertion point
    // was found; in both cases the work file holds what was copied.
    int result;
    // When false, the class INF is converted to CR LF before it is added.
    bool bareLf = false;
};

const std::string kModel = "%PCI\\VEN_1E6B&DEV_6417.DeviceDesc% = ESDI_PCI_IDE, PCI\\VEN_1E6B&DEV_6417";
// Holds exactly 254 characters, so the line end that follows starts a new piece in the "a newline
// alone" case.
const std::string kA252 = "A=" + std::string(252, 'a');         // 254 characters
// Holds exactly 254 characters with no line end, so "[ORV_HDC]" starts directly after the first
// 254 characters and, per that case, is taken as a header.
const std::string kComment254 = "; " + std::string(252, 'x');  // 254 characters
const std::string kComment300 = "; " + std::string(298, 'x');

// Worked example, the second case: in [ORV_HDC] the lines A=a and B=b are copied, the empty line
// is replaced by @D and is not written itself, and C=c follows directly. In the first case, the
// model line @M is dropped instead and the empty line is written after @D.
const std::vector<PathCase> kPathCases = {
    {"the model line is dropped, the empty line written after the driver's text",
     "[ORV_HDC]\n@M\n\n[Next]\n", "[ORV_HDC]\n@D\n[Next]\n", 1},
    {"insertion at the first line without a token, which is not written",
     "[ORV_HDC]\nA=a\nB=b\n\nC=c\n", "[ORV_HDC]\nA=a\nB=b\n@DC=c\n", 1},
    {"a line of delimiters counts as a line without a token",
     "[ORV_HDC]\nA=a\n ,=\t\nB=b\n", "[ORV_HDC]\nA=a\n@DB=b\n", 1},
    {"the model line followed by another line: dropped, the other written",
     "[ORV_HDC]\n@M\nA=a\n\n", "[ORV_HDC]\nA=a\n@D", 1},
    {"a model line right after the model line is written unjudged",
     "[ORV_HDC]\n@M\n@M\n\n", "[ORV_HDC]\n@M\n@D", 1},
    {"header and key in other case, with comments behind them",
     "[orv_hdc] ; ours\n%pci\\ven_1e6b&dev_6417.devicedesc% ; old\n\n", "[orv_hdc] ; ours\n@D\n", 1},
    {"headers inside the section are ordinary lines",
     "[ORV_HDC]\n[ControlFlags]\n[Strings]\n[Other]\n\n", "[ORV_HDC]\n[ControlFlags]\n[Strings]\n[Other]\n@D", 1},
    {"[ControlFlags] and [Strings] twice in copy mode",
     "[ControlFlags]\n[Strings] ; c\n[ORV_HDC]\n\n[controlflags]\n[STRINGS]\n",
     "[ControlFlags]\n@F[Strings] ; c\n@S[ORV_HDC]\n@D[controlflags]\n@F[STRINGS]\n@S", 1},
    {"a second [ORV_HDC] section is copied unchanged",
     "[ORV_HDC]\n\n[ORV_HDC]\n@M\n\n", "[ORV_HDC]\n@D[ORV_HDC]\n@M\n\n", 1},
    {"the class INF ends right after the model line",
     "[ORV_HDC]\nA=a\n@M\n", "[ORV_HDC]\nA=a\n@M\n", 0},
    {"... after a model line without a line end", "[ORV_HDC]\n@M", "[ORV_HDC]\n@M", 0},
    {"no [ORV_HDC] header", "[Version]\nClass=hdc\n[Strings]\nA=b\n",
     "[Version]\nClass=hdc\n[Strings]\n@SA=b\n", 0},
    {"[ORV_HDC] as the last line", "[Version]\n[ORV_HDC]", "[Version]\n[ORV_HDC]", 0},
    {"the section runs to the end without an empty line", "[ORV_HDC]\nA=a\n", "[ORV_HDC]\nA=a\n", 0},
    {"bare line feeds come out as CR LF, a last line without its line end stays so",
     "[Version]\nA=b\n[ORV_HDC]\n@M\n\nZ=z", "[Version]\nA=b\n[ORV_HDC]\n@D\nZ=z", 1, true},
    {"a line longer than 254 characters is copied whole",
     kComment300 + "\n[ORV_HDC]\n\n", kComment300 + "\n[ORV_HDC]\n@D", 1},
    {"a piece of a long line is judged as a line: a header",
     kComment254 + "[ORV_HDC]\n\n", kComment254 + "[ORV_HDC]\n@D", 1},
    {"a piece of a long line is judged as a line: a newline alone",
     "[ORV_HDC]\n" + kA252 + "\nB=b\n", "[ORV_HDC]\n" + kA252 + "@DB=b\n", 1},
};

void PrintTo(const PathCase &c, std::ostream *os) { *os << c.name; }

class PatchPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(PatchPaths, WorkFileAndResult)
{
    const PathCase &c = GetParam();
    // Supplies the fixed [ControlFlags] and [Strings] texts that stand for @F and @S.
    const DriverInfTexts *t = InfTextsFor(K6417);
    sim::Pc pc;
    std::string classInf = Replace(c.classInf, "@M", kModel);
    classInf = c.bareLf ? classInf : Crlf(classInf);
    pc.AddFile(kClassInf, classInf);
    pc.AddFile(kVendor, Crlf(kSmallVendorInf));

    // @M is replaced before Crlf so its line end becomes CR LF. @D is put in afterwards because
    // DriverSections already returns the bytes as written. @F and @S are converted separately.
    std::string expected = Crlf(Replace(c.workFile, "@M", kModel));
    expected = Replace(expected, "@D", DriverSections(pc, K6417));
    expected = Replace(expected, "@F", Crlf(t->ControlFlagsText));
    expected = Replace(expected, "@S", Crlf(t->StringsText));

    EXPECT_EQ(Patch(pc, K6417), c.result);
    EXPECT_EQ(pc.File(kWork), expected);
    // No case, not even one that returns 0, may change the class INF.
    EXPECT_EQ(pc.File(kClassInf), classInf);
}

INSTANTIATE_TEST_SUITE_P(Cases, PatchPaths, ::testing::ValuesIn(kPathCases),
                         [](const ::testing::TestParamInfo<PathCase> &i) {
                             // The descriptive names contain spaces, which gtest test names may
                             // not hold, so the index is used; PrintTo still shows the name in
                             // messages.
                             return "case" + std::to_string(i.index);
                         });

// --- One driver over another ---

struct OverCase {
    DriverVariant installed, installing;
};

// Pairs that must stop: the same variant again, or K6417 and KQNEO over each other.
const OverCase kStops[] = {{K6417, K6417}, {KQNEO, K6417}, {K6417, KQNEO}, {KQNEO, KQNEO}, {K6407, K6407}};
// Pairs that must add the new driver: K6407 together with either of the other two, in both orders.
const OverCase kAdds[] = {{K6417, K6407}, {K6407, K6417}, {KQNEO, K6407}, {K6407, KQNEO}};

void PrintTo(const OverCase &c, std::ostream *os)
{
    *os << "variant " << c.installing << " over variant " << c.installed;
}

class AlreadyInstalled : public ::testing::TestWithParam<OverCase> {};

// The driver's file of a variant, as the driver disk and iosubsys hold it.
std::string DriverFileOf(DriverVariant v) { return v == K6407 ? "K6407.MPD" : v == K6417 ? "K6417.MPD" : "KQIDE.MPD"; }

TEST_P(AlreadyInstalled, StopsTheProcessWithTheClassInfAndBackupUnchanged)
{
    const OverCase &c = GetParam();
    sim::Pc pc;
    // A class INF whose [ORV_HDC] section already holds the installed variant's model lines.
    const std::string classInf = Crlf("[Version]\n[ORV_HDC]\n" + ModelLines(c.installed) + "[Strings]\n");
    pc.AddFile(kClassInf, classInf);
    // The backup is present so the test can show the stop does not overwrite it.
    pc.AddFile(kBackup, "the class INF before the first installation");
    pc.AddFile(kVendor, Crlf(kSmallVendorInf));
    pc.AddFile("A:\\KQHDD.INF", Crlf(kSmallVendorInf));
    // The driver's files in iosubsys as the driver disk has them.
    for (const std::string &name : {DriverFileOf(c.installing), std::string("IDEVSD.VXD")}) {
        // The iosubsys copies match the disk, so the earlier installation looks complete; the next
        // test varies exactly this.
        pc.AddFile("A:\\" + name, name + " of the driver disk");
        pc.AddFile(testsupport::kIosubsysFolder + name, name + " of the driver disk");
    }

    sim::RunResult run;
    std::string driverFile = "unset";
    // The result is not checked, because the process exits before PatchClassInf can return.
    Patch(pc, c.installing, &run, &driverFile);

    EXPECT_TRUE(run.exitedViaExitProcess);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.Lines("message-box"), std::vector<std::string>{kAlreadyInstalled});
    EXPECT_EQ(driverFile, "unset"); // PatchClassInf did not return
    EXPECT_EQ(pc.File(kClassInf), classInf);
    EXPECT_EQ(pc.File(kBackup), "the class INF before the first installation");
    // The work file is left holding only the lines copied before the model lines were met.
    EXPECT_EQ(pc.File(kWork), Crlf("[Version]\n[ORV_HDC]\n"));
}

// An earlier installation cut short after its commit (a power cut, a
// restart from the Start menu at the completion dialog): a driver file
// missing from iosubsys, or not the driver disk's, lets the installer
// finish it, with the class INF as it is. Only its own installation: the
// other edition of the same chip still stops it.
TEST_P(AlreadyInstalled, LetsItsOwnInstallationWithoutItsFilesBeFinished)
{
    const OverCase &c = GetParam();
    const std::string driver = DriverFileOf(c.installing);
    // Each row breaks exactly one of the installed files: the driver is missing, the driver
    // differs from the disk's, or IDEVSD.VXD is missing.
    const struct {
        const char *what;
        bool driverThere, driverSame, vxdThere;
    } rows[] = {
        {"no driver file", false, false, true},
        {"another driver file", true, false, true},
        {"no idevsd.vxd", true, true, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        sim::Pc pc;
        const std::string classInf = Crlf("[Version]\n[ORV_HDC]\n" + ModelLines(c.installed) + "[Strings]\n");
        pc.AddFile(kClassInf, classInf);
        pc.AddFile(kVendor, Crlf(kSmallVendorInf));
        pc.AddFile("A:\\" + driver, "the driver disk's");
        pc.AddFile("A:\\IDEVSD.VXD", "the driver disk's");
        if (r.driverThere)
            pc.AddFile(testsupport::kIosubsysFolder + driver, r.driverSame ? "the driver disk's" : "an older one");
        if (r.vxdThere)
            pc.AddFile(testsupport::kIosubsysFolder + "IDEVSD.VXD", "the driver disk's");

        sim::RunResult run;
        const int result = Patch(pc, c.installing, &run);
        // Only a same-variant pair may finish in place without a message; the cross pairs in
        // kStops still end the process with the stop message.
        if (c.installed == c.installing) {
            EXPECT_EQ(result, PATCH_IN_PLACE);
            EXPECT_TRUE(run.Lines("message-box").empty());
        } else {
            EXPECT_TRUE(run.exitedViaExitProcess);
            EXPECT_EQ(run.Lines("message-box"), std::vector<std::string>{kAlreadyInstalled});
        }
        EXPECT_EQ(pc.File(kClassInf), classInf);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, AlreadyInstalled, ::testing::ValuesIn(kStops));

class OverAnotherVariant : public ::testing::TestWithParam<OverCase> {};

TEST_P(OverAnotherVariant, AddsTheDriverAfterTheEarlierModelLines)
{
    const OverCase &c = GetParam();
    sim::Pc pc;
    // The earlier model lines must stay in the section.
    const std::string models = ModelLines(c.installed); // ends with an empty line
    pc.AddFile(kClassInf, Crlf("[ORV_HDC]\n" + models + "[Next]\n"));
    pc.AddFile(kVendor, Crlf(kSmallVendorInf));
    pc.AddFile("A:\\KQHDD.INF", Crlf(kSmallVendorInf));

    EXPECT_EQ(Patch(pc, c.installing), 1);
    // Dropping the last character removes the empty line. The driver sections take its place,
    // directly followed by [Next].
    std::string earlier = Crlf("[ORV_HDC]\n" + models.substr(0, models.size() - 1));
    EXPECT_EQ(pc.File(kWork), earlier + DriverSections(pc, c.installing) + "[Next]\r\n");
}

INSTANTIATE_TEST_SUITE_P(Variants, OverAnotherVariant, ::testing::ValuesIn(kAdds));

// --- Failures: the class INF is replaced only by a complete work file ---

const std::string kSmallClassInf = Crlf("[Version]\n[ORV_HDC]\n" + kModel + "\n\n[Strings]\nA=b\n");

TEST(PatchClassInf, WithoutAClassInfCreatesNoWorkFile)
{
    sim::Pc pc;
    pc.AddFile(kVendor, Crlf(kSmallVendorInf));
    // Without a class INF the patch fails before any work file exists.
    EXPECT_EQ(Patch(pc, K6417), 0);
    EXPECT_FALSE(pc.File(kWork).has_value());
}

TEST(PatchClassInf, AWorkFileThatCannotBeCreatedTouchesNothing)
{
    sim::Pc pc;
    pc.AddFile(kClassInf, kSmallClassInf);
    pc.AddFile(kVendor, Crlf(kSmallVendorInf));
    // The first CreateFileA call, for the class INF, succeeds; the second, for the work file,
    // fails.
    pc.Fail({"CreateFileA", 2, ERROR_ACCESS_DENIED}); // the class INF opens, the work file not
    sim::RunResult run;
    EXPECT_EQ(Patch(pc, K6417, &run), 0);
    EXPECT_FALSE(pc.File(kWork).has_value());
    // No file change at all is recorded in the run.
    EXPECT_TRUE(run.changes.empty());
}

TEST(PatchClassInf, AWindowsFolderTooLongForThePathsTouchesNothing)
{
    sim::Pc pc;
    // The folder is 3 + 247 = 250 characters; adding "\INF\MSHDC.INF" gives 264, over the 260 of
    // MAX_PATH.
    const std::string windows = "C:\\" + std::string(247, 'W'); // 250 characters
    pc.AddFile(windows + "\\INF\\MSHDC.INF", kSmallClassInf);  // a path of 264
    pc.SetWindowsFolder(windows);
    pc.AddFile(kVendor, Crlf(kSmallVendorInf));
    sim::RunResult run;
    EXPECT_EQ(Patch(pc, K6417, &run), 0);
    EXPECT_TRUE(run.changes.empty());
    // The commit must refuse as well, so nothing can be moved on these paths.
    pc.Invoke([] { EXPECT_EQ(CommitClassInf(), 0); });
}

TEST(PatchClassInf, AMissingVendorInfFailsThePatchButWritesTheFixedTexts)
{
    sim::Pc pc;
    pc.AddFile(kClassInf, kSmallClassInf);
    std::string driverFile;
    // The patch returns 0, yet it still writes a work file.
    EXPECT_EQ(Patch(pc, K6417, nullptr, &driverFile), 0);
    EXPECT_EQ(driverFile, ""); // named by the variant's texts, not by the patch
    const DriverInfTexts *t = InfTextsFor(K6417);
    // DriverSections runs over this PC, which has no vendor INF, so it expects what the sections
    // give without one. The model line is dropped, the empty line follows the sections, and the
    // [Strings] text is put in after its header.
    EXPECT_EQ(pc.File(kWork), Crlf("[Version]\n[ORV_HDC]\n") + DriverSections(pc, K6417) +
                                  Crlf("\n[Strings]\n" + std::string(t->StringsText) + "A=b\n"));
    EXPECT_EQ(pc.File(kClassInf), kSmallClassInf);
}

// Every single failing file call during a patch: whenever the result is
// still 1, the work file is the complete patched class INF.
TEST(PatchClassInf, ReportsSuccessOnlyForACompleteWorkFile)
{
    sim::Pc clean;
    // A class INF and vendor INF of several buffers each.
    std::string classInf = ReadData("k6417/mshdc.inf") + ReadData("k6417/mshdc.inf");
    std::string vendor = ReadData("k6417/orvhdd.inf") + Crlf("; " + std::string(900, 'x') + "\n");
    clean.AddFile(kClassInf, classInf);
    clean.AddFile(kVendor, vendor);
    ASSERT_EQ(Patch(clean, K6417), 1);
    const std::string complete = *clean.File(kWork);
    // The clean run's file-call count decides how many failing runs follow.
    const int calls = clean.IoCallCount();
    // Guards against a count so small that the loop would prove little.
    ASSERT_GT(calls, 10);

    int failed = 0;
    for (int nth = 1; nth <= calls; nth++) {
        sim::Pc pc;
        pc.AddFile(kClassInf, classInf);
        pc.AddFile(kVendor, vendor);
        // A fresh PC for each run, so exactly one call fails, the nth, counted as in the clean
        // run.
        pc.FailNthIoCall(nth);
        int result = Patch(pc, K6417);
        if (result == 1)
            EXPECT_EQ(pc.File(kWork), complete) << "failing call " << nth;
        else
            failed++;
        // Whatever fails, the class INF itself must never change.
        EXPECT_EQ(pc.File(kClassInf), classInf);
    }
    // Every failing call must lower the result from 1, so no failure can pass unnoticed.
    EXPECT_EQ(failed, calls) << "every file call of the patch matters";
}

TEST(CommitClassInf, KeepsEverythingWhenTheBackupCannotBeWritten)
{
    sim::Pc pc;
    pc.AddFile(kClassInf, "original");
    pc.AddFile(kWork, "patched");
    pc.AddFile(kBackup, "earlier backup");
    // The first CopyFileA, which writes the backup, fails, so the commit must stop before anything
    // is replaced.
    pc.Fail({"CopyFileA", 1, ERROR_ACCESS_DENIED});
    EXPECT_EQ(Commit(pc), 0);
    EXPECT_EQ(pc.File(kClassInf), "original");
    EXPECT_EQ(pc.File(kWork), "patched");
    EXPECT_EQ(pc.File(kBackup), "earlier backup");
}

TEST(CommitClassInf, KeepsTheWorkFileWhenItCannotTakeTheClassInfsPlace)
{
    sim::Pc pc;
    pc.AddFile(kClassInf, "original");
    pc.AddFile(kWork, "patched");
    // The second CopyFileA fails after the backup was already written, so the backup holds the
    // original while the class INF and the work file stay as they were.
    pc.Fail({"CopyFileA", 2, ERROR_ACCESS_DENIED});
    EXPECT_EQ(Commit(pc), 0);
    EXPECT_EQ(pc.File(kClassInf), "original");
    EXPECT_EQ(pc.File(kBackup), "original");
    EXPECT_EQ(pc.File(kWork), "patched");
}

TEST(CommitClassInf, OverwritesAnEarlierBackup)
{
    sim::Pc pc;
    pc.AddFile(kClassInf, "original");
    pc.AddFile(kWork, "patched");
    pc.AddFile(kBackup, "earlier backup");
    // An existing backup does not block the commit; it is replaced by the current class INF.
    EXPECT_EQ(Commit(pc), 1);
    EXPECT_EQ(pc.File(kClassInf), "patched");
    EXPECT_EQ(pc.File(kBackup), "original");
    EXPECT_FALSE(pc.File(kWork).has_value());
}

// --- The installer end to end, on the K6417 sample machine ---

struct Folders {
    std::string windows, system, current;
};

// Asks the simulated Windows API for the three folders the installer sees.
Folders FoldersOf(sim::Pc &pc)
{
    Folders f;
    pc.Invoke([&] {
        char b[MAX_PATH];
        GetWindowsDirectoryA(b, sizeof b);
        f.windows = b;
        GetSystemDirectoryA(b, sizeof b);
        f.system = b;
        GetCurrentDirectoryA(sizeof b, b);
        f.current = b;
    });
    if (!f.current.empty() && f.current.back() != '\\')
        f.current += '\\';
    return f;
}

class Installer : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string dir = std::string(IDE_SOURCE_DIR) + "/samples/win98-k6417";
        // Skips the fixture when the sample machine is not in the source tree.
        if (!std::ifstream(dir + "/machine.ini").good())
            GTEST_SKIP() << "no sample machine " << dir;
        pc.LoadFolder(dir);
        folders = FoldersOf(pc);
        classInf = folders.windows + "\\INF\\MSHDC.INF";
        work = folders.windows + "\\INF\\MSHDC.1";
        backup = folders.windows + "\\INF\\MSHDC.ING";
        // ASSERT in SetUp ends the test when the sample has no class INF.
        ASSERT_TRUE(pc.File(classInf).has_value());
        original = *pc.File(classInf);
    }

    sim::Pc pc;
    Folders folders;
    std::string classInf, work, backup, original;
};

TEST_F(Installer, PatchesTheClassInfAndStopsOnASecondRun)
{
    sim::RunResult first = pc.Run(host::IdeSetup(), "/D:K6417");
    // The first run must finish normally; the transcript is printed if it ended the process.
    ASSERT_FALSE(first.exitedViaExitProcess) << first.Transcript();
    std::string patched = pc.File(classInf).value_or("");
    EXPECT_NE(patched.find(Crlf(ModelLines(K6417))), std::string::npos);
    EXPECT_EQ(pc.File(backup), original);
    EXPECT_FALSE(pc.File(work).has_value());
    ASSERT_TRUE(pc.File(folders.current + "K6417.MPD").has_value());
    // The driver in iosubsys must match the copy in the folder the installer was started from.
    EXPECT_EQ(pc.File(folders.system + "\\IOSUBSYS\\K6417.MPD"),
              pc.File(folders.current + "K6417.MPD"));

    sim::RunResult second = pc.Run(host::IdeSetup(), "/D:K6417");
    EXPECT_TRUE(second.exitedViaExitProcess);
    EXPECT_EQ(second.exitCode, 0);
    std::vector<std::string> boxes = second.Lines("message-box");
    ASSERT_FALSE(boxes.empty());
    // Only the last message box is checked, so earlier boxes of the run do not matter.
    EXPECT_EQ(boxes.back(), kAlreadyInstalled);
    EXPECT_TRUE(second.Lines("dialog").empty());
    // The second run opens no dialog and asks for no restart, and it leaves the class INF and the
    // backup as the first run left them.
    EXPECT_TRUE(second.Lines("restart").empty());
    EXPECT_EQ(pc.File(classInf), patched);
    EXPECT_EQ(pc.File(backup), original);
}

// Started away from the driver disk (Start, Run; a shortcut), the installer
// names the first of the disk's files it misses and changes nothing.
TEST_F(Installer, StartedAwayFromTheDriverDiskStopsBeforeAskingAnything)
{
    struct Row {
        const char *what;
        const char *tail;
        std::vector<std::string> removed; // files of the driver disk taken away
        const char *current;              // the folder started in; nullptr: the disk's
        const char *missing;              // as the message names it
    };
    const Row rows[] = {
        {"from another folder", "/D:K6417", {}, "C:\\WINDOWS", "orvhdd.inf"},
        {"no vendor INF", "/D:K6417", {"ORVHDD.INF"}, nullptr, "orvhdd.inf"},
        {"no driver file", "/D:K6417", {"K6417.MPD"}, nullptr, "k6417.mpd"},
        {"the OEM edition's own files", "/D:KQNEO", {"KQHDD.INF", "KQIDE.MPD"}, nullptr, "kqhdd.inf"},
        {"no idevsd.vxd", "/D:K6407", {"IDEVSD.VXD"}, nullptr, "idevsd.vxd"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh PC for each row, so removed files and folder changes do not leak into the next
        // row.
        sim::Pc fresh;
        fresh.LoadFolder(std::string(IDE_SOURCE_DIR) + "/samples/win98-k6417");
        for (const std::string &f : r.removed)
            fresh.RemoveFile(folders.current + f);
        if (r.current)
            fresh.SetCurrentFolder(r.current);
        sim::RunResult run = fresh.Run(host::IdeSetup(), r.tail);
        // The whole transcript must be the one message box and the exit code, so nothing else
        // happened first. The KQNEO row, which lacks both files, names kqhdd.inf, so the vendor
        // INF is named before the driver file.
        EXPECT_EQ(run.Transcript(), std::string("message-box caption=\"SET UP ERROR!\" text=\"Setup file ") +
                                        r.missing +
                                        " not found! Please run setup from the driver disk. \" buttons=ok "
                                        "answer=ok\nexit code=0\n");
    }
}

// A class INF the installer can't patch, or that the commit can't replace,
// is said, and the installer stops before it deletes anything: the
// earlier driver stays working. The work file stays as the patch left it.
TEST_F(Installer, AClassInfThatCannotBeUpdatedStopsBeforeAnythingIsDeleted)
{
    const struct {
        const char *what;
        // Nonempty values overwrite the sample's class INF before the run.
        std::string classInf;     // "" keeps the sample's
        const char *failingCall;  // made to fail on its first call, or nullptr
    } rows[] = {
        {"no [ORV_HDC] section", Crlf("[Version]\nClass=hdc\n[Manufacturer]\n"), nullptr},
        {"a Ctrl-Z halfway", "[Version]\r\n\x1a[ORV_HDC]\r\n\r\n", nullptr},
        {"the backup can't be written", "", "MoveFileA"},
        {"the work file can't be written", "", "WriteFile"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        sim::Pc fresh;
        fresh.LoadFolder(std::string(IDE_SOURCE_DIR) + "/samples/win98-k6417");
        if (!r.classInf.empty())
            fresh.AddFile(classInf, r.classInf);
        if (r.failingCall)
            fresh.Fail({r.failingCall, 1, 31});
        const std::string before = *fresh.File(classInf);
        // Snapshots the simulation's keys, so the run must neither add nor remove any.
        const std::vector<std::string> keys = fresh.Keys();
        sim::RunResult run = fresh.Run(host::IdeSetup(), "/D:K6417");
        EXPECT_EQ(run.Lines("message-box").back(),
                  "message-box caption=\"SET UP ERROR!\" text=\"Setup cannot update the class INF mshdc.inf! "
                  "Setup fail! \" buttons=ok answer=ok");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.Lines("restart").empty());
        EXPECT_EQ(fresh.File(classInf), before);
        EXPECT_EQ(fresh.Keys(), keys);
        // Compared with the fixture's untouched PC, so the earlier driver in iosubsys must still
        // be the sample's.
        EXPECT_EQ(fresh.File(folders.system + "\\IOSUBSYS\\K6417.MPD"), pc.File(folders.system + "\\IOSUBSYS\\K6417.MPD"));
        // The other OEM INF must not have been deleted.
        EXPECT_TRUE(fresh.File(folders.windows + "\\INF\\OTHER\\OEM3.INF").has_value());
        // IDEVSD.VXD must not have been put into iosubsys.
        EXPECT_FALSE(fresh.File(folders.system + "\\IOSUBSYS\\IDEVSD.VXD").has_value());
    }
}

} // namespace
