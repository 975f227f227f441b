// pc_test.cpp - the simulated PC's own semantics, through the Win32 calls the programs make.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <functional>
#include <sstream>

#include "programs.h"
#include "pciconfig.h"
#include "sim.h"

namespace {

// A run of body on pc that must not end through ExitProcess.
void On(sim::Pc &pc, const std::function<void()> &body) { pc.Invoke(body); }

// Creation order, not sorted order, sets the enumeration index: "Zeta" comes before "alpha" and
// "Beta" comes last. A 127-character name plus its NUL exactly fills a 128-byte buffer. A
// 128-character name needs 129 bytes, so it fails with ERROR_MORE_DATA, and enumeration still goes
// on at the next index.
TEST(SimPc, SubkeysEnumerateInCreationOrderAndNamesMustFitTheCallersSize)
{
    sim::Pc pc;
    const std::string branch = "HKEY_LOCAL_MACHINE\\Enum\\PCI";
    // `fits` is the longest name the 128-byte buffer in the loop can take; `tooLong` is one
    // character past it.
    const std::string fits(127, 'f'), tooLong(128, 'x');
    for (const std::string &name : {std::string("Zeta"), std::string("alpha"), fits, tooLong, std::string("Beta")})
        pc.AddKey(branch + "\\" + name);

    struct Row {
        DWORD index;
        LONG result;
        std::string name;
    };
    // The table expects index 3, the oversized name, to fail on its own. Indexes 4 and 5 show that
    // this failure does not end the enumeration early.
    const Row rows[] = {{0, ERROR_SUCCESS, "Zeta"}, {1, ERROR_SUCCESS, "alpha"}, {2, ERROR_SUCCESS, fits},
                        {3, ERROR_MORE_DATA, ""},  {4, ERROR_SUCCESS, "Beta"},  {5, ERROR_NO_MORE_ITEMS, ""}};
    On(pc, [&] {
        HKEY key;
        // The lowercase "enum\\pci" opens the key added as "Enum\\PCI", so subkey lookup ignores
        // case.
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "enum\\pci", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        for (const Row &r : rows) {
            char name[128] = "";
            // The size is reset on every row because the call overwrites it. On success it holds
            // the name's length without the NUL, which is what the check below compares against
            // r.name.size().
            DWORD size = sizeof name;
            EXPECT_EQ(RegEnumKeyExA(key, r.index, name, &size, nullptr, nullptr, nullptr, nullptr), r.result)
                << "index " << r.index;
            // On ERROR_MORE_DATA the buffer's contents are not checked, so only successful rows
            // compare the name.
            if (r.result == ERROR_SUCCESS) {
                EXPECT_EQ(std::string(name), r.name);
                EXPECT_EQ(size, r.name.size());
            }
        }
        RegCloseKey(key);
    });
}

TEST(SimPc, QueryValueReportsTypeAndSizeAndRefusesShortBuffers)
{
    sim::Pc pc;
    const std::string key = "HKEY_LOCAL_MACHINE\\Enum\\PCI\\DEV\\INST";
    // "hdc" plus its NUL makes a 4-byte REG_SZ, which sets every expected size in the table.
    pc.SetValue(key, "Class", sim::Sz("hdc")); // 4 bytes with the NUL

    struct Row {
        const char *value;
        DWORD buffer; // 0: no buffer, ask for the size
        LONG result;
        DWORD size;
    };
    // The rows cover five cases. A buffer of exactly 4 bytes succeeds. "CLASS" matches "Class",
    // since value names ignore case. A 3-byte buffer fails yet still reports the 4 bytes needed.
    // Buffer 0 passes a null data pointer and gets back only the size. A missing value leaves the
    // caller's size at 128.
    const Row rows[] = {{"Class", 4, ERROR_SUCCESS, 4}, {"CLASS", 128, ERROR_SUCCESS, 4},
                        {"Class", 3, ERROR_MORE_DATA, 4}, {"Class", 0, ERROR_SUCCESS, 4},
                        {"Driver", 128, ERROR_FILE_NOT_FOUND, 128}};
    On(pc, [&] {
        HKEY h;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Enum\\PCI\\DEV\\INST", 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
        for (const Row &r : rows) {
            BYTE data[128];
            // Filling with '?' means the string check below passes only if the call wrote the
            // terminating NUL itself.
            std::memset(data, '?', sizeof data);
            // A type of 99 is not REG_SZ, so the type check on success shows the call set the
            // type.
            DWORD size = r.buffer, type = 99;
            LONG got = RegQueryValueExA(h, r.value, nullptr, &type, r.buffer ? data : nullptr, &size);
            EXPECT_EQ(got, r.result) << r.value << " into " << r.buffer;
            EXPECT_EQ(size, r.size) << r.value << " into " << r.buffer;
            if (got == ERROR_SUCCESS) {
                EXPECT_EQ(type, DWORD(REG_SZ));
                if (r.buffer)
                    EXPECT_STREQ(reinterpret_cast<char *>(data), "hdc");
            }
        }
        RegCloseKey(h);
    });
}

// Deleting "scsi" through the open "Enum" handle removes SCSI together with DISK and 0000 beneath
// it. A second delete of the same key then finds nothing.
TEST(SimPc, DeletingAKeyTakesItsTreeAndItsOpenHandlesFailSafely)
{
    sim::Pc pc;
    pc.AddKey("HKEY_LOCAL_MACHINE\\Enum\\SCSI\\DISK\\0000");
    pc.AddKey("HKEY_LOCAL_MACHINE\\Enum\\PCI");
    sim::RunResult r = pc.Invoke([] {
        HKEY disk, enumKey;
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Enum\\SCSI\\DISK", 0, KEY_ALL_ACCESS, &disk);
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Enum", 0, KEY_ALL_ACCESS, &enumKey);
        EXPECT_EQ(RegDeleteKeyA(enumKey, "scsi"), ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteKeyA(enumKey, "SCSI"), ERROR_FILE_NOT_FOUND);
        char name[128];
        DWORD size = sizeof name;
        // The handle to DISK was opened before its key was deleted. Using it afterwards must
        // return an error rather than list the removed subkey.
        EXPECT_NE(RegEnumKeyExA(disk, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        // `missing` starts non-null so that the null check after the failed open shows the call
        // cleared it.
        HKEY missing = HKEY_LOCAL_MACHINE;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Enum\\SCSI", 0, KEY_ALL_ACCESS, &missing),
                  ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(missing, nullptr);
        RegCloseKey(disk);
        RegCloseKey(enumKey);
    });
    EXPECT_FALSE(pc.HasKey("HKEY_LOCAL_MACHINE\\Enum\\SCSI"));
    EXPECT_TRUE(pc.HasKey("HKEY_LOCAL_MACHINE\\Enum\\PCI"));
    // Deleting the whole tree is recorded as a single change line for SCSI, not one line per
    // subkey.
    EXPECT_EQ(r.changes, std::vector<std::string>{"change deleted key HKEY_LOCAL_MACHINE\\Enum\\SCSI"});
}

// Lookups ignore case, and an existing file keeps the name it was stored under.
TEST(SimPc, PathsIgnoreCaseAndNewFilesKeepTheCaseWritten)
{
    sim::Pc pc;
    pc.AddFile("C:\\WINDOWS\\INF\\MSHDC.INF", "old contents");
    sim::RunResult r = pc.Invoke([] {
        HANDLE h = CreateFileA("c:\\windows\\inf\\mshdc.inf", GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
        // CREATE_ALWAYS empties an existing file and keeps its name.
        h = CreateFileA("C:\\Windows\\Inf\\mshdc.inf", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        CloseHandle(h);
        h = CreateFileA("C:\\windows\\inf\\New.Inf", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD n = 0;
        WriteFile(h, "x", 1, &n, nullptr);
        CloseHandle(h);
        // No file in a missing folder.
        EXPECT_EQ(CreateFileA("C:\\WINDOWS\\NOWHERE\\A.TXT", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr),
                  INVALID_HANDLE_VALUE);
        // When the folder is missing, the error is ERROR_PATH_NOT_FOUND, not a file-level error.
        EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
        OFSTRUCT of;
        // With OF_EXIST, OpenFile reports HFILE_ERROR when the file is absent.
        EXPECT_EQ(OpenFile("C:\\WINDOWS\\INF\\GONE.INF", &of, OF_EXIST), HFILE_ERROR);
        // "NEW.INF" finds the file created as "New.Inf", so OpenFile also ignores case.
        HFILE f = OpenFile("C:\\WINDOWS\\INF\\NEW.INF", &of, OF_EXIST);
        EXPECT_NE(f, HFILE_ERROR);
        _lclose(f);
    });
    // CREATE_ALWAYS left the existing file empty, and the change log records this as "modified".
    EXPECT_EQ(pc.File("C:\\WINDOWS\\INF\\MSHDC.INF"), "");
    // The new file takes the existing folders' stored case, "C:\\WINDOWS\\INF", but keeps its own
    // name "New.Inf" as written.
    EXPECT_EQ(pc.Files(), (std::vector<std::string>{"C:\\WINDOWS\\INF\\MSHDC.INF", "C:\\WINDOWS\\INF\\New.Inf"}));
    EXPECT_EQ(r.changes, (std::vector<std::string>{"change modified file C:\\WINDOWS\\INF\\MSHDC.INF",
                                                   "change created file C:\\WINDOWS\\INF\\New.Inf"}));
}

TEST(SimPc, CopyFileOverwritesAndRefusesWhatWindowsRefuses)
{
    struct Row {
        const char *from, *to;
        BOOL ok;
        DWORD error;
    };
    // Row one writes "K6417.MPD" over the stored "k6417.mpd", which is an overwrite despite the
    // different case. The last row fails with access denied because its source is a folder.
    const Row rows[] = {
        {"A:\\k6417.mpd", "C:\\WINDOWS\\SYSTEM\\IOSUBSYS\\K6417.MPD", TRUE, 0}, // overwrites the old one
        {"A:\\k6417.mpd", "C:\\WINDOWS\\SYSTEM\\IOSUBSYS\\idevsd.vxd", TRUE, 0},
        {"A:\\missing.mpd", "C:\\WINDOWS\\SYSTEM\\IOSUBSYS\\missing.mpd", FALSE, ERROR_FILE_NOT_FOUND},
        {"A:\\k6417.mpd", "C:\\WINDOWS\\SYSTEM\\NOSUCH\\k6417.mpd", FALSE, ERROR_PATH_NOT_FOUND},
        {"C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\SYSTEM\\IOSUBSYS\\x", FALSE, ERROR_ACCESS_DENIED},
    };
    // Each row gets a fresh Pc, so one row's copy cannot affect the files another row sees.
    for (const Row &r : rows) {
        sim::Pc pc;
        pc.AddFile("A:\\k6417.mpd", "new driver");
        pc.AddFile("C:\\WINDOWS\\SYSTEM\\IOSUBSYS\\k6417.mpd", "old driver");
        BOOL ok = FALSE;
        DWORD error = 0;
        pc.Invoke([&] {
            ok = CopyFileA(r.from, r.to, FALSE);
            error = ok ? 0 : GetLastError();
        });
        EXPECT_EQ(ok, r.ok) << r.from << " -> " << r.to;
        EXPECT_EQ(error, r.error) << r.from << " -> " << r.to;
        // After any failed copy, the old driver must still be in place unchanged.
        if (r.ok)
            EXPECT_EQ(pc.File(r.to), "new driver");
        else
            EXPECT_EQ(pc.File("C:\\WINDOWS\\SYSTEM\\IOSUBSYS\\k6417.mpd"), "old driver");
    }
}

// A read-only file can't be deleted or overwritten until its attribute is
// cleared; a copy carries its source's attributes.
TEST(SimPc, ReadOnlyFilesRefuseWhatWindowsRefuses)
{
    const std::string ro = "C:\\WINDOWS\\SYSTEM\\IOSUBSYS\\K6417.MPD";
    struct Row {
        const char *what;
        std::function<BOOL()> call;
        BOOL ok;
        DWORD error;
    };
    // The first three rows must each fail with ERROR_ACCESS_DENIED while the attribute is set.
    // Only the last row clears the attribute first, and only it deletes the file.
    const Row rows[] = {
        {"delete", [&] { return DeleteFileA(ro.c_str()); }, FALSE, ERROR_ACCESS_DENIED},
        {"copy over it", [&] { return CopyFileA("A:\\new.mpd", ro.c_str(), FALSE); }, FALSE, ERROR_ACCESS_DENIED},
        {"open it for writing",
         [&] {
             HANDLE h = CreateFileA(ro.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
             // The lambda returns FALSE without closing when the open fails, so GetLastError still
             // reports CreateFileA's error.
             return h == INVALID_HANDLE_VALUE ? FALSE : CloseHandle(h);
         },
         FALSE, ERROR_ACCESS_DENIED},
        {"clear the attribute, then delete",
         [&] { return SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_NORMAL) && DeleteFileA(ro.c_str()); }, TRUE, 0},
    };
    for (const Row &r : rows) {
        sim::Pc pc;
        pc.AddFile("A:\\new.mpd", "new driver");
        pc.AddFile(ro, "old driver");
        pc.SetReadOnly(ro);
        BOOL ok = FALSE;
        DWORD error = 0;
        pc.Invoke([&] {
            ok = r.call();
            error = ok ? 0 : GetLastError();
        });
        EXPECT_EQ(ok, r.ok) << r.what;
        EXPECT_EQ(error, r.error) << r.what;
        // The file is still present exactly when the row's call was meant to fail.
        EXPECT_EQ(pc.File(ro).has_value(), !r.ok) << r.what;
    }

    sim::Pc pc;
    pc.AddFile("A:\\cd.mpd", "from a CD");
    pc.SetReadOnly("A:\\cd.mpd");
    pc.Invoke([&] {
        // A file marked read-only reads back with both the read-only and the archive bits set.
        EXPECT_EQ(GetFileAttributesA("A:\\cd.mpd"), DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
        EXPECT_TRUE(CopyFileA("A:\\cd.mpd", "C:\\copy.mpd", FALSE));
        // The copy takes on the source's read-only and archive bits.
        EXPECT_EQ(GetFileAttributesA("C:\\copy.mpd"), DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
        // A folder reports only the directory bit.
        EXPECT_EQ(GetFileAttributesA("C:\\WINDOWS"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
        EXPECT_EQ(GetFileAttributesA("C:\\missing"), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
        EXPECT_TRUE(SetFileAttributesA("C:\\copy.mpd", 0));
        // Setting the attributes to 0 reads back as FILE_ATTRIBUTE_NORMAL.
        EXPECT_EQ(GetFileAttributesA("C:\\copy.mpd"), DWORD(FILE_ATTRIBUTE_NORMAL));
    });
    // Attribute changes made inside Invoke can be seen afterwards through Pc::ReadOnly.
    EXPECT_TRUE(pc.ReadOnly("C:\\copy.mpd") == false);
}

TEST(SimPc, FoldersFollowTheWin32SizeRule)
{
    sim::Pc pc;
    // "C:\\WIN98" is 8 characters, or 9 bytes with its NUL, which sets the buffer sizes tested
    // below.
    pc.SetWindowsFolder("C:\\WIN98");
    pc.Invoke([] {
        char small[8] = "unset";
        // When the buffer is too small, the call returns the size needed including the NUL and
        // leaves the buffer untouched.
        EXPECT_EQ(GetWindowsDirectoryA(small, 8), 9u); // needs 9 with the NUL
        EXPECT_STREQ(small, "unset");
        char fits[9];
        // When the buffer fits, the call returns the length without the NUL.
        EXPECT_EQ(GetWindowsDirectoryA(fits, 9), 8u);
        EXPECT_STREQ(fits, "C:\\WIN98");
        char system[260];
        GetSystemDirectoryA(system, sizeof system);
        // The system folder is the Windows folder with "\\SYSTEM" appended.
        EXPECT_STREQ(system, "C:\\WIN98\\SYSTEM");
    });
}

// The scripted "no" answers the first box. With the script used up, the second box takes its first
// button, Yes.
TEST(SimPc, MessageBoxesTakeTheScriptThenTheirFirstButton)
{
    sim::Pc pc;
    pc.SetAnswers({"no"});
    sim::RunResult r = pc.Invoke([] {
        EXPECT_EQ(MessageBoxA(nullptr, "Go on?", "Title", MB_YESNO), IDNO);
        EXPECT_EQ(MessageBoxA(nullptr, "Go on?", "Title", MB_YESNO), IDYES);
        // The transcript escapes the quote, backslash, tab, CR, LF and the 0x01 byte, and it
        // prints a null caption as `null`.
        EXPECT_EQ(MessageBoxA(nullptr, "q\"b\\s\tt\r\n\x01", nullptr, MB_OK), IDOK);
    });
    EXPECT_EQ(r.Transcript(),
              "message-box caption=\"Title\" text=\"Go on?\" buttons=yes-no answer=no\n"
              "message-box caption=\"Title\" text=\"Go on?\" buttons=yes-no answer=yes\n"
              "message-box caption=null text=\"q\\\"b\\\\s\\tt\\r\\n\\x01\" buttons=ok answer=ok\n"
              "exit code=0\n");

    // At a terminal the person answers once the script has run out.
    std::istringstream typed("maybe\nn\n");
    std::ostringstream screen;
    // Interactive mode with an empty script reads answers from the stream. "maybe" is rejected and
    // asked again, then "n" gives IDNO.
    pc.SetInteractive(true);
    pc.SetTerminal(typed, screen);
    pc.SetAnswers({});
    pc.Invoke([] { EXPECT_EQ(MessageBoxA(nullptr, "Go on?", "Title", MB_YESNO), IDNO); });
    EXPECT_NE(screen.str().find("Go on?"), std::string::npos);
    EXPECT_NE(screen.str().find("[ Yes ]"), std::string::npos);

    // An "ok" answer matches no button of a yes/no box, so the run throws MachineError out of
    // Invoke instead of picking a button.
    pc.SetAnswers({"ok"}); // a yes/no box has no OK button
    EXPECT_THROW(pc.Invoke([] { MessageBoxA(nullptr, "Go on?", "Title", MB_YESNO); }), sim::MachineError);
}

TEST(SimPc, ExitProcessFromInsideTheProgramReturnsToRun)
{
    sim::Pc pc;
    // No driver switch: the command-line parser shows its message and ends
    // the process from deep inside the system's code.
    sim::RunResult r = pc.Run(host::IdeSetup(), "");
    EXPECT_TRUE(r.exitedViaExitProcess);
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.Lines("message-box").size(), 1u);
    EXPECT_EQ(r.Lines("exit"), std::vector<std::string>{"exit code=0"});
}

TEST(SimPc, RestartAndTheSimulatedClock)
{
    sim::Pc pc;
    // Under NT, GetVersion has its high bit clear, which the first check in the body tests.
    pc.SetVersion(sim::Version::NT);
    // Per the calls below, the second ExitWindowsEx call fails and leaves error 5; the first call
    // succeeds.
    pc.Fail({"ExitWindowsEx", 2, 5});
    sim::RunResult r = pc.Invoke([] {
        EXPECT_EQ(GetVersion() & 0x80000000u, 0u);
        OutputDebugStringA("Setting token");
        Sleep(30000);
        HANDLE token = nullptr;
        EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
        TOKEN_PRIVILEGES tp = {};
        tp.PrivilegeCount = 1;
        EXPECT_TRUE(LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid));
        tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr));
        // A null token fails with ERROR_INVALID_HANDLE.
        EXPECT_FALSE(AdjustTokenPrivileges(nullptr, FALSE, &tp, 0, nullptr, nullptr));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT, 0));
        EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT, 0));
        EXPECT_EQ(GetLastError(), 5u);
    });
    // The token and privilege calls leave no transcript lines. "flags=2" is the value of
    // EWX_REBOOT, and each restart line records the call's result.
    EXPECT_EQ(r.Transcript(), "debug-output text=\"Setting token\"\n"
                              "sleep ms=30000\n"
                              "restart flags=2 result=1\n"
                              "restart flags=2 result=0\n"
                              "exit code=0\n");
}

TEST(SimPc, FormatsLikeWsprintf)
{
    struct Row {
        const char *expected;
        std::function<int(char *)> format;
    };
    // The rows exercise these format points: %i; a width of 3; zero padding in %03u; %u of
    // 0xFFFFFFFF as 4294967295; lower- and uppercase hex; %c; %%; and %-4s, which pads "ab" on the
    // right to 4 characters.
    const Row rows[] = {
        {"Error ExitWindows Error #5", [](char *b) { return wsprintfA(b, "Error ExitWindows Error #%d", 5); }},
        {"-12|  7|007|4294967295", [](char *b) { return wsprintfA(b, "%i|%3d|%03u|%u", -12, 7, 7u, 0xFFFFFFFFu); }},
        {"1e6b 3C91 x % ab  ", [](char *b) { return wsprintfA(b, "%x %X %c %% %-4s", 0x1e6b, 0x3c91, 'x', "ab"); }},
    };
    sim::Pc pc;
    pc.Invoke([&] {
        for (const Row &r : rows) {
            char buffer[100];
            // The return value is the number of characters written, without the NUL.
            EXPECT_EQ(r.format(buffer), int(std::strlen(r.expected)));
            EXPECT_STREQ(buffer, r.expected);
        }
    });
}

TEST(SimPc, PciReadsAnswerTheLatchedRegisterZeroOnly)
{
    sim::Pc pc;
    // The device answers register 0 as one 32-bit word. The fifth argument fills the high 16 bits
    // and the fourth the low, giving 0x3C911E6B.
    pc.AddPciDevice(0, 7, 0, 0x1E6B, 0x3C91);
    struct Row {
        DWORD address, value;
    };
    // 0x80003800 sets bit 31 (enable) with bus 0, and 0x3800 is 7 shifted left by 11, which
    // selects device 7. Setting bit 8 gives 0x3900, function 1. Bit 16 gives bus 1, and adding 4
    // selects register 4.
    const Row rows[] = {{0x80003800, 0x3C911E6B},  // bus 0, device 7, function 0, register 0
                        {0x00003800, 0xFFFFFFFF},  // enable bit clear
                        {0x80003804, 0xFFFFFFFF},  // another register
                        {0x80003900, 0xFFFFFFFF},  // function 1
                        {0x80013800, 0xFFFFFFFF}}; // bus 1
    pc.Invoke([&] {
        for (const Row &r : rows) {
            PciWriteAddress(r.address);
            EXPECT_EQ(PciReadData(), r.value) << std::hex << r.address;
        }
    });
    // Every address write and every data read is counted, including those answered with
    // 0xFFFFFFFF.
    EXPECT_EQ(pc.PciAddressWrites(), 5);
    EXPECT_EQ(pc.PciDataReads(), 5);
    // The latch keeps the last address written, the bus-1 row.
    EXPECT_EQ(pc.LastPciAddress(), 0x80013800u);
}

TEST(SimPc, TheNthFileOrRegistryCallFails)
{
    sim::Pc pc;
    pc.AddFile("A:\\idevsd.vxd", "vxd");
    // The second file or registry call fails with ERROR_WRITE_FAULT. The Enum key was never added,
    // so call 1, the open, fails on its own with ERROR_FILE_NOT_FOUND.
    pc.FailNthIoCall(2, ERROR_WRITE_FAULT);
    pc.Invoke([] {
        HKEY key;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Enum", 0, KEY_ALL_ACCESS, &key), ERROR_FILE_NOT_FOUND);
        EXPECT_FALSE(CopyFileA("A:\\idevsd.vxd", "C:\\WINDOWS\\SYSTEM\\idevsd.vxd", FALSE));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_WRITE_FAULT));
        // Call 3 is not affected by the injected failure, so the same copy now succeeds.
        EXPECT_TRUE(CopyFileA("A:\\idevsd.vxd", "C:\\WINDOWS\\SYSTEM\\idevsd.vxd", FALSE));
    });
    // The failed open counts toward the three I/O calls; GetLastError does not.
    EXPECT_EQ(pc.IoCallCount(), 3);
}

// The power goes during the call of the body named: a write has put down
// the first half of its bytes, a delete, a rename or a registry change has
// not happened, what came before stays, and nothing after runs.
TEST(SimPc, APowerCutLeavesHalfAWriteAndNothingOfADeleteOrARename)
{
    const std::string kFile = "C:\\DATA.BIN", kNew = "C:\\NEW.BIN", kKey = "HKEY_LOCAL_MACHINE\\Enum\\SCSI";
    struct Row {
        const char *call;
        std::function<void()> body; // the call is its second; its first is GetVersion
        std::string file, newFile;  // what the two files hold afterwards ("-" none)
        bool keyKept;
    };
    const Row rows[] = {
        {"WriteFile",
         [&] {
             HANDLE h = CreateFileA(kFile.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
             DWORD n;
             // CREATE_ALWAYS has already emptied "old bytes". A cut during this 9-byte write keeps
             // 9/2 = 4 bytes, "1234".
             WriteFile(h, "123456789", 9, &n, NULL);
         },
         "1234", "-", true},
        {"CopyFileA", [&] { CopyFileA("A:\\SOURCE.BIN", kFile.c_str(), FALSE); }, "sou", "-", true},
        {"CopyFileA", [&] { CopyFileA("A:\\SOURCE.BIN", kNew.c_str(), FALSE); }, "old bytes", "sou", true},
        {"DeleteFileA", [&] { DeleteFileA(kFile.c_str()); }, "old bytes", "-", true},
        {"MoveFileA", [&] { MoveFileA(kFile.c_str(), kNew.c_str()); }, "old bytes", "-", true},
        {"RegDeleteKeyA", [&] { RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Enum\\SCSI"); }, "old bytes", "-", true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.call);
        sim::Pc pc;
        pc.AddFile(kFile, "old bytes");
        pc.AddFile("A:\\SOURCE.BIN", "source");
        pc.AddKey(kKey);
        // The write's CreateFileA comes first: the cut is at the call named.
        const int at = std::string(r.call) == "WriteFile" ? 3 : 2;
        pc.CutPowerAt(at);
        bool after = false;
        sim::RunResult run = pc.Invoke([&] {
            GetVersion();
            r.body();
            after = true;
            // If this delete ran, DATA.BIN would be gone. Every row expects a value other than "-"
            // for it, so its presence also shows nothing ran after the cut.
            DeleteFileA(kFile.c_str());
        });
        ASSERT_TRUE(run.powerCut);
        EXPECT_EQ(run.powerCut->call, at);
        EXPECT_EQ(run.powerCut->function, r.call);
        // A cut run ends with exit code 4 and no "exit" line.
        EXPECT_EQ(run.exitCode, 4);
        EXPECT_FALSE(after) << "something ran after the cut";
        EXPECT_TRUE(run.Lines("exit").empty());
        // The last "power-cut" line must be the final line of the transcript.
        EXPECT_EQ(run.Transcript().substr(run.Transcript().rfind("power-cut")),
                  "power-cut call=" + std::to_string(at) + " function=" + r.call + "\n");
        EXPECT_EQ(pc.File(kFile).value_or("-"), r.file);
        EXPECT_EQ(pc.File(kNew).value_or("-"), r.newFile);
        EXPECT_EQ(pc.HasKey(kKey), r.keyKept);
    }
}

TEST(SimPc, APowerCutBeyondTheLastCallChangesNothing)
{
    sim::Pc pc;
    pc.AddFile("C:\\DATA.BIN", "old");
    // Call 3 never comes, since the body makes only one call, so the delete completes and the run
    // ends normally.
    pc.CutPowerAt(3);
    sim::RunResult run = pc.Invoke([] { DeleteFileA("C:\\DATA.BIN"); });
    EXPECT_FALSE(run.powerCut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(pc.SystemCallCount(), 1);
    EXPECT_FALSE(pc.File("C:\\DATA.BIN"));
}

// Every function of the system interface counts toward the power cut, the
// string functions and GetLastError too, in the order the log keeps.
TEST(SimPc, EveryCallThroughTheSystemInterfaceCounts)
{
    sim::Pc pc;
    // The call log records every interface function by name, in call order.
    pc.KeepCallLog(true);
    pc.Invoke([] {
        char text[32];
        lstrcpyA(text, "a");
        lstrcatA(text, "b");
        lstrlenA(text);
        lstrcmpA(text, "ab");
        lstrcmpiA(text, "AB");
        wsprintfA(text, "%d", 7);
        GetLastError();
        // The port accesses also count as system calls, so the log holds nine entries and
        // SystemCallCount is 9.
        WritePort32(0xCF8, 0x80000000u);
        ReadPort32(0xCFC);
    });
    EXPECT_EQ(pc.CallLog(), (std::vector<std::string>{"lstrcpyA", "lstrcatA", "lstrlenA", "lstrcmpA", "lstrcmpiA",
                                                      "wsprintfA", "GetLastError", "WritePort32", "ReadPort32"}));
    EXPECT_EQ(pc.SystemCallCount(), 9);
}

TEST(SimPc, MoveFileRenamesWithinADriveAndRefusesWhatWindowsRefuses)
{
    struct Row {
        const char *from, *to;
        DWORD error; // 0: moved
    };
    // Rows one and two move within drive C:. The others fail in turn because the target exists,
    // the source is missing, the target folder is missing, the target is on another drive, or the
    // source is a folder.
    const Row rows[] = {
        {"C:\\WINDOWS\\INF\\A.INF", "C:\\WINDOWS\\INF\\b.inf", 0},
        {"C:\\WINDOWS\\INF\\A.INF", "C:\\WINDOWS\\b.inf", 0},
        {"C:\\WINDOWS\\INF\\A.INF", "C:\\WINDOWS\\INF\\TAKEN.INF", 183},
        {"C:\\WINDOWS\\INF\\MISSING.INF", "C:\\WINDOWS\\INF\\b.inf", ERROR_FILE_NOT_FOUND},
        {"C:\\WINDOWS\\INF\\A.INF", "C:\\NOSUCH\\b.inf", ERROR_PATH_NOT_FOUND},
        {"C:\\WINDOWS\\INF\\A.INF", "A:\\b.inf", 17},
        {"C:\\WINDOWS\\INF", "C:\\WINDOWS\\INF2", ERROR_ACCESS_DENIED},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.from) + " -> " + r.to);
        sim::Pc pc;
        pc.AddFile("C:\\WINDOWS\\INF\\A.INF", "a");
        pc.AddFile("C:\\WINDOWS\\INF\\TAKEN.INF", "taken");
        // A.INF is read-only, yet the successful rows still move it, so the attribute does not
        // block a rename.
        pc.SetReadOnly("C:\\WINDOWS\\INF\\A.INF");
        DWORD error = 0;
        sim::RunResult run = pc.Invoke([&] { error = MoveFileA(r.from, r.to) ? 0 : GetLastError(); });
        EXPECT_EQ(error, r.error);
        if (r.error == 0) {
            EXPECT_FALSE(pc.File(r.from));
            EXPECT_EQ(pc.File(r.to), "a");
            EXPECT_TRUE(pc.ReadOnly(r.to)) << "a rename keeps the attributes";
            // A move is recorded as a created file plus a deleted file. Sorting makes the
            // comparison independent of which line is logged first.
            std::vector<std::string> changes = run.changes;
            std::sort(changes.begin(), changes.end());
            EXPECT_EQ(changes, (std::vector<std::string>{std::string("change created file ") + r.to,
                                                         "change deleted file C:\\WINDOWS\\INF\\A.INF"}));
        } else {
            // After a failed move, both original files keep their contents.
            EXPECT_EQ(pc.File("C:\\WINDOWS\\INF\\A.INF"), "a");
            EXPECT_EQ(pc.File("C:\\WINDOWS\\INF\\TAKEN.INF"), "taken");
        }
    }
}

// OpenFile's reopen record holds 127 characters of path: Windows refuses a
// longer path before it looks at the disk.
TEST(SimPc, OpenFileRefusesAPathOf128CharactersOrMore)
{
    for (size_t length : {127u, 128u}) {
        SCOPED_TRACE(length);
        // The three characters of "C:\\" plus length-3 'F' characters make a path exactly `length`
        // characters long.
        const std::string path = "C:\\" + std::string(length - 3, 'F');
        sim::Pc pc;
        pc.AddFile(path, "x");
        HFILE h = 0;
        DWORD error = 0;
        pc.Invoke([&] {
            OFSTRUCT o;
            h = OpenFile(path.c_str(), &o, OF_EXIST);
            // The error is read even when the call succeeds, but it is checked only for the
            // 128-character path.
            error = GetLastError();
        });
        EXPECT_EQ(h == HFILE_ERROR, length == 128);
        if (length == 128)
            EXPECT_EQ(error, 206u);
    }
}

} // namespace
