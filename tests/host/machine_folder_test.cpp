// machine_folder_test.cpp - machine folders and the host programs' command line.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "programs.h"
#include "host.h"
#include "pciconfig.h"
#include "sim.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

// The sample PC folder in the source tree. Tests only copy it and read from it, and they use its
// registry.reg and machine.ini to reset a test's copy.
const fs::path kSample = fs::path(IDE_SOURCE_DIR) / "samples" / "win98-k6417";

std::string Read(const fs::path &p) { return testsupport::ReadBytes(p); }

void Write(const fs::path &p, const std::string &bytes)
{
    // No folders are created, so the parent folder must already exist. Every path written here
    // lies inside the copied sample.
    std::ofstream(p, std::ios::binary) << bytes;
}

using testsupport::FolderTree;

// A copy of a sample PC in a new temporary folder, removed at the end.
class MachineFolder : public ::testing::Test {
protected:
    // Each test gets its own copy of the sample under the temporary folder. Tests can therefore
    // change files, permissions and the registry without touching kSample or one another.
    void SetUp() override
    {
        dir_ = tmp_.path() / "pc";
        fs::copy(kSample, dir_, fs::copy_options::recursive);
    }

    // Runs the installer program through the host's main function with this command line. Stdout
    // and stderr are kept in out_ and err_ so the test can search them. The tests expect status 0
    // for a finished run, 2 for a usage or machine error and 4 for a power cut.
    int Host(const std::vector<std::string> &args)
    {
        std::ostringstream out, err;
        int status = host::HostMain(host::IdeSetup(), args, out, err);
        out_ = out.str();
        err_ = err.str();
        return status;
    }

    testsupport::TempFolder tmp_{"sim-host-test"};
    fs::path dir_;
    std::string out_, err_;
};

TEST_F(MachineFolder, LoadedAndSavedUnchangedItIsTheSameFolder)
{
    const auto before = FolderTree(dir_);
    sim::Pc pc;
    pc.LoadFolder(dir_.string());
    EXPECT_EQ(pc.ExportRegistry(), Read(dir_ / "registry.reg")); // the sample is in the saved form
    EXPECT_TRUE(pc.HasFolder("C:\\WINDOWS\\OPTIONS\\CABS"));
    EXPECT_EQ(pc.Subkeys("HKEY_LOCAL_MACHINE\\Enum\\MF"), (std::vector<std::string>{"CHILD0000", "CHILD0001"}));

    // An empty function makes no calls, so the run must record no changes. Saving afterwards must
    // then rewrite the folder byte for byte as it was.
    sim::RunResult r = pc.Invoke([] {});
    EXPECT_TRUE(r.changes.empty());
    pc.SaveFolder(dir_.string());
    EXPECT_EQ(FolderTree(dir_), before);

    // Into an empty folder: the same machine.
    pc.SaveFolder((tmp_.path() / "again").string());
    sim::Pc again;
    again.LoadFolder((tmp_.path() / "again").string());
    // The registry export and the file list both match, so loading from a folder that was just
    // saved gives back the same PC.
    EXPECT_EQ(again.ExportRegistry(), pc.ExportRegistry());
    EXPECT_EQ(again.Files(), pc.Files());
}

TEST_F(MachineFolder, MachineIniSetsWindowsAndPci)
{
    // The keys take any case ("windows"), and text after ';' is dropped from a value. The [PCI]
    // line gives slot 00:1f.0 vendor 1e6b and device 3c81.
    Write(dir_ / "machine.ini", "[Windows]\nVersion = NT ; a comment\nwindows = D:\\WIN\n[PCI]\n00:1f.0 = 1e6b:3c81\n");
    sim::Pc pc;
    pc.LoadFolder(dir_.string());
    pc.Invoke([] {
        // A clear high bit in GetVersion is how the PC reports NT.
        EXPECT_EQ(GetVersion() & 0x80000000u, 0u);
        char folder[260];
        GetSystemDirectoryA(folder, sizeof folder);
        EXPECT_STREQ(folder, "D:\\WIN\\SYSTEM");
        // 0x8000F800 is the enable bit plus bus 0, device 0x1f (0xF800 >> 11 = 31) and function 0.
        // Reading register 0 then gives device << 16 | vendor, which is 0x3C81 << 16 | 0x1E6B.
        PciWriteAddress(0x8000F800);
        EXPECT_EQ(PciReadData(), 0x3C811E6Bu);
    });
}

TEST_F(MachineFolder, TheProgramsChangesAreWrittenBack)
{
    EXPECT_EQ(Host({"--machine", dir_.string(), "--answers", "yes", "/D:K6417"}), 0);
    EXPECT_NE(out_.find("exit code=0\n"), std::string::npos);
    EXPECT_NE(out_.find("change created file C:\\WINDOWS\\SYSTEM\\IOSUBSYS\\idevsd.vxd\n"), std::string::npos);
    // The installed driver must match, byte for byte, the file on drive A, which the host keeps in
    // the drive_a folder.
    EXPECT_EQ(Read(dir_ / "drive_c/WINDOWS/SYSTEM/IOSUBSYS/idevsd.vxd"), Read(kSample / "drive_a/idevsd.vxd"));

    // What the folder now holds is what the PC held at the end.
    sim::Pc pc;
    // Loading the folder again shows the new file was written to disk, not only reported in the
    // transcript.
    pc.LoadFolder(dir_.string());
    EXPECT_TRUE(pc.File("C:\\WINDOWS\\SYSTEM\\IOSUBSYS\\idevsd.vxd").has_value());
}

// A file without write permission is read-only on the PC, and what the
// programs leave read-only or writable goes back to the folder so.
TEST_F(MachineFolder, TheReadOnlyAttributeIsTheWritePermission)
{
    // Every entry on drive A loses all write bits, so each one must load as read-only.
    const fs::path disk = dir_ / "drive_a";
    for (const auto &e : fs::directory_iterator(disk))
        fs::permissions(e.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    // A file added to the folder before loading. The PC marks it read-only, and saving must clear
    // its write permission while keeping its bytes.
    const fs::path kept = dir_ / "drive_c/WINDOWS/INF/OTHER/kept.inf";
    Write(kept, "kept");
    {
        sim::Pc pc;
        pc.LoadFolder(dir_.string());
        // PC names are upper case where the host files are lower case, so the lookup maps
        // A:\K6417.MPD to drive_a/k6417.mpd.
        EXPECT_TRUE(pc.ReadOnly("A:\\K6417.MPD"));
        EXPECT_FALSE(pc.ReadOnly("C:\\WINDOWS\\INF\\MSHDC.INF"));
        pc.SetReadOnly("C:\\WINDOWS\\INF\\OTHER\\kept.inf");
        pc.SetReadOnly("A:\\IDEVSD.VXD", false);
        pc.SaveFolder(dir_.string());
    }
    // Only the owner's write bit is checked.
    auto writable = [](const fs::path &p) {
        return (fs::status(p).permissions() & fs::perms::owner_write) != fs::perms::none;
    };
    EXPECT_FALSE(writable(kept));
    EXPECT_EQ(Read(kept), "kept");
    EXPECT_TRUE(writable(disk / "idevsd.vxd"));
    EXPECT_FALSE(writable(disk / "k6417.mpd"));
}

TEST_F(MachineFolder, AnswerNoChangesNothing)
{
    const auto before = FolderTree(dir_);
    // "--" ends the host's options so /D:K6417 reaches the program. Answering no at the first box
    // ends the run: stdout holds just that box and the exit line.
    EXPECT_EQ(Host({"--machine", dir_.string(), "--answers", "no", "--", "/D:K6417"}), 0);
    EXPECT_EQ(out_,
              "message-box caption=\"Orv IDE Driver Setup\" text=\"Are you sure to set up the BUS MASTER IDE "
              "driver?\" buttons=yes-no answer=no\nexit code=0\n");
    EXPECT_EQ(FolderTree(dir_), before);
}

TEST_F(MachineFolder, UsageAndMachineErrorsLeaveTheFolderAsItWas)
{
    struct Row {
        const char *what;
        std::vector<std::string> args;
        const char *file;     // a file of the folder to write first ("" for none)
        std::string bytes;    // what it holds
        std::string message;  // part of the message on stderr
    };
    const std::string d = dir_.string();
    const Row rows[] = {
        {"unknown answer", {"--machine", d, "--answers", "yes,maybe", "/D:K6417"}, "", "", "unknown answer \"maybe\""},
        {"answer the box does not offer", {"--machine", d, "--answers", "ok", "/D:K6417"}, "", "", "does not fit"},
        {"malformed registry line: the GNU form, program:FILE:LINE: message",
         {"--machine", d, "/D:K6417"}, "registry.reg", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Enum]\r\nbroken\r\n",
         "idesetup:" + d + "/registry.reg:4: expected a [section]"},
        {"malformed machine.ini line", {"--machine", d, "/D:K6417"}, "machine.ini", "[windows]\r\n[wndows]\r\n",
         "idesetup:" + d + "/machine.ini:2: unknown section [wndows]"},
        {"missing folder", {"--machine", d + "-missing", "/D:K6417"}, "", "", "not found"},
        {"unknown option", {"--machine", d, "--frobnicate", "/D:K6417"}, "", "", "unknown option --frobnicate"},
    };
    // A row may first plant a broken file. The snapshot is taken after that write, so only the run
    // itself is checked for changes. The "missing folder" row points beside dir_ and leaves it
    // alone.
    for (const Row &r : rows) {
        if (*r.file)
            Write(dir_ / r.file, r.bytes);
        const auto before = FolderTree(dir_);
        EXPECT_EQ(Host(r.args), 2) << r.what;
        EXPECT_NE(err_.find(r.message), std::string::npos) << r.what << ": " << err_;
        EXPECT_EQ(FolderTree(dir_), before) << r.what;
        // Both files are restored after every row, so each row starts from the sample's registry
        // and machine.ini.
        Write(dir_ / "registry.reg", Read(kSample / "registry.reg"));
        Write(dir_ / "machine.ini", Read(kSample / "machine.ini"));
    }
}

// --power-cut N: the run ends in the Nth call, the folder keeps what the
// program changed before, stdout ends with the power-cut line, exit status
// 4; the next run of the installer finishes the installation.
TEST_F(MachineFolder, APowerCutKeepsWhatWasDoneAndTheNextRunFinishes)
{
    // A whole run gives the installed tree. The folder is then reset to the sample for the
    // interrupted run.
    EXPECT_EQ(Host({"--machine", dir_.string(), "--answers", "yes,now", "--", "/D:K6417"}), 0);
    const std::string whole = out_;
    const auto installed = FolderTree(dir_);
    fs::remove_all(dir_);
    fs::copy(kSample, dir_, fs::copy_options::recursive);

    // The copy of the driver file is the installer's third copy.
    sim::Pc pc;
    pc.LoadFolder(dir_.string());
    pc.KeepCallLog(true);
    pc.Run(host::IdeSetup(), "/D:K6417");
    const std::vector<std::string> &calls = pc.CallLog();
    int copies = 0, at = 0;
    while (copies < 3)
        copies += calls.at(at++) == "CopyFileA";

    EXPECT_EQ(Host({"--machine", dir_.string(), "--answers", "yes", "--power-cut", std::to_string(at), "/D:K6417"}), 4);
    // The search for '\n' starts before the final newline, so it finds the end of the
    // second-to-last line. The substring is therefore the last line alone.
    EXPECT_EQ(out_.substr(out_.rfind('\n', out_.size() - 2) + 1),
              "power-cut call=" + std::to_string(at) + " function=CopyFileA\n");
    EXPECT_EQ(out_.find("exit code="), std::string::npos);
    // The interrupted run left a half-done install: the folder differs from the installed tree but
    // keeps what was done before the cut.
    EXPECT_NE(FolderTree(dir_), installed);

    EXPECT_EQ(Host({"--machine", dir_.string(), "--answers", "yes,now", "--", "/D:K6417"}), 0);
    EXPECT_NE(out_.find("Setup Complete!"), std::string::npos) << out_;
    auto finished = FolderTree(dir_);
    finished.erase("drive_c/WINDOWS/INF/mshdc.1"); // what the second run's patch left
    EXPECT_EQ(finished, installed);
}

// --fail NAME[:N[:ERROR]]: the Nth call of NAME fails with ERROR (31 unless
// given) and changes nothing; the options may repeat.
TEST_F(MachineFolder, AFailingCallIsNamedOnTheCommandLine)
{
    // The third CopyFileA fails with the default error. The program reports that it could not
    // copy, still exits 0, and never reaches the restart question.
    EXPECT_EQ(Host({"--machine", dir_.string(), "--fail", "CopyFileA:3", "--", "/D:K6417"}), 0);
    EXPECT_NE(out_.find("text=\"Setup could not copy k6417.mpd! Please run setup again. \""), std::string::npos)
        << out_;
    EXPECT_EQ(out_.find("restart"), std::string::npos);

    struct Row {
        std::vector<std::string> args;
        const char *message;
    };
    const std::string d = dir_.string();
    // A call number and a power-cut number must be whole numbers of at least 1 ("12x" is refused).
    // An error code may be 0 but must be a number.
    const Row rows[] = {
        {{"--fail", "", "/D:K6417"}, "--fail needs a function name"},
        {{"--fail", ":2", "/D:K6417"}, "--fail needs a function name"},
        {{"--fail", "CopyFileA:0", "/D:K6417"}, "is not a number of at least 1"},
        {{"--fail", "CopyFileA:2:x", "/D:K6417"}, "is not a number of at least 0"},
        {{"--power-cut", "0", "/D:K6417"}, "is not a number of at least 1"},
        {{"--power-cut", "12x", "/D:K6417"}, "is not a number of at least 1"},
    };
    for (const Row &r : rows) {
        // Every row gets the same --machine prefix, so only the option under test differs.
        std::vector<std::string> args = {"--machine", d};
        args.insert(args.end(), r.args.begin(), r.args.end());
        const auto before = FolderTree(dir_);
        EXPECT_EQ(Host(args), 2) << r.message;
        EXPECT_NE(err_.find(r.message), std::string::npos) << err_;
        EXPECT_EQ(FolderTree(dir_), before);
    }
}

} // namespace
