// diskimage.cpp - read a floppy or CD image with mtools or xorriso: the
// tool copies the image's files into a new temporary folder, which is read
// and removed again.
#include "diskimage.h"

#include "ascii.h"
#include "hostfile.h"

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

extern char **environ;

namespace fs = std::filesystem;

namespace sim {

namespace {

struct ToolRun {
    int status = -1;    // the exit status, -1 when the tool did not end normally
    std::string output; // what it wrote on stdout and stderr
};

// The Debian package a tool comes in, for the message when it is missing.
std::string PackageOf(const std::string &tool) { return tool == "xorriso" ? "xorriso" : "mtools"; }

// Run a tool found on PATH with these arguments, collecting what it says.
// mtools is told not to refuse an image whose boot sector another
// formatter filled in otherwise.
ToolRun RunTool(const std::vector<std::string> &argv)
{
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envStrings{"MTOOLS_SKIP_CHECK=1"};
    for (char **e = environ; *e; e++)
        if (std::string(*e).rfind("MTOOLS_SKIP_CHECK=", 0) != 0)
            envStrings.push_back(*e);
    std::vector<char *> env;
    for (std::string &e : envStrings)
        env.push_back(e.data());
    env.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw DiskImageError{"cannot start " + argv[0] + ": no pipe"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    pid_t pid;
    int spawned = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        throw DiskImageError{spawned == ENOENT ? argv[0] + " is not installed (apt-get install " +
                                                    PackageOf(argv[0]) + ")"
                                              : "cannot start " + argv[0]};
    }
    ToolRun run;
    char buf[4096];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        run.output.append(buf, size_t(n));
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The last line a tool wrote, for an error message.
std::string LastLine(const std::string &output)
{
    std::string text = output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    size_t cut = text.rfind('\n');
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

// A new empty folder, removed with what it holds when this ends.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "ide-disk-image-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw DiskImageError{"cannot make a temporary folder"};
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored))
            if (it->is_directory(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

std::string ReadBytes(const fs::path &p)
{
    std::string bytes;
    if (!ReadHostFile(p, bytes))
        throw DiskImageError{"cannot read " + p.string()};
    return bytes;
}

// What the tool copied out, as entries; folders first, names in byte order.
void Collect(const fs::path &dir, const std::string &prefix, std::vector<ImageEntry> &out)
{
    std::vector<fs::directory_entry> entries{fs::directory_iterator(dir), fs::directory_iterator()};
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry &a, const fs::directory_entry &b) { return a.path() < b.path(); });
    for (const fs::directory_entry &e : entries) {
        ImageEntry entry;
        entry.path = prefix + e.path().filename().string();
        entry.folder = e.is_directory();
        if (!entry.folder)
            entry.bytes = ReadBytes(e.path());
        out.push_back(entry);
        if (entry.folder)
            Collect(e.path(), entry.path + "/", out);
    }
}


// The FAT attributes of every file on a floppy image, by lower-cased path:
// mattrib lists each as its letters (A, S, H, R) before "::/PATH".
std::map<std::string, uint32_t> FloppyAttributes(const std::string &file)
{
    ToolRun run = RunTool({"mattrib", "-i", file, "-/", "::"});
    std::map<std::string, uint32_t> attributes;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.find("::/");
        if (at == std::string::npos)
            continue;
        std::string letters = line.substr(0, at);
        uint32_t a = 0;
        a |= letters.find('R') != std::string::npos ? 0x01u : 0;
        a |= letters.find('H') != std::string::npos ? 0x02u : 0;
        a |= letters.find('S') != std::string::npos ? 0x04u : 0;
        a |= letters.find('A') != std::string::npos ? 0x20u : 0;
        attributes[Lower(line.substr(at + 3))] = a;
    }
    return attributes;
}

std::vector<ImageEntry> ReadFloppy(const std::string &file, const ScratchFolder &scratch)
{
    ToolRun run = RunTool({"mcopy", "-s", "-n", "-i", file, "::", scratch.path().string() + "/"});
    if (run.status != 0)
        throw DiskImageError{file + " is not a FAT floppy image: " + LastLine(run.output)};
    std::vector<ImageEntry> entries;
    Collect(scratch.path(), "", entries);
    std::map<std::string, uint32_t> attributes = FloppyAttributes(file);
    for (ImageEntry &e : entries) {
        auto it = attributes.find(Lower(e.path));
        if (!e.folder && it != attributes.end())
            e.attributes = it->second;
    }
    return entries;
}

std::vector<ImageEntry> ReadCd(const std::string &file, const ScratchFolder &scratch)
{
    // Not an ISO 9660 image: xorriso takes it for a blank disc, says so
    // and ends well all the same.
    fs::path into = scratch.path() / "cd";
    ToolRun run = RunTool({"xorriso", "-no_rc", "-osirrox", "on", "-indev", file, "-extract", "/", into.string()});
    if (run.status != 0 || run.output.find("No ISO 9660 image") != std::string::npos)
        throw DiskImageError{file + " is not an ISO 9660 CD image: " + LastLine(run.output)};
    std::vector<ImageEntry> entries;
    if (fs::is_directory(into))
        Collect(into, "", entries);
    return entries;
}

} // namespace

std::vector<ImageEntry> ReadDiskImage(const std::string &file, ImageKind kind)
{
    if (!fs::is_regular_file(file))
        throw DiskImageError{"disk image not found: " + file};
    ScratchFolder scratch;
    return kind == ImageKind::Floppy ? ReadFloppy(file, scratch) : ReadCd(file, scratch);
}

bool ImageKindOfName(const std::string &fileName, ImageKind &kind)
{
    std::string name = Lower(fileName);
    auto endsWith = [&](const char *suffix) {
        std::string s(suffix);
        return name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    if (endsWith(".img"))
        kind = ImageKind::Floppy;
    else if (endsWith(".iso"))
        kind = ImageKind::Cd;
    else
        return false;
    return true;
}

} // namespace sim
