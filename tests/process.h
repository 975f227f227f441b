// process.h - the host programs as a person starts them: as processes of
// their own, with stdin from a pipe (not a terminal) or on a
// pseudo-terminal, for the tests of their command lines and prompts.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Where the build put the host programs (IDE_BIN_DIR).
inline std::string HostBinary(const std::string &name) { return std::string(IDE_BIN_DIR) + "/" + name; }

// How a process ended: its exit status, or the signal that ended it.
struct Ended {
    int status = -1; // the exit status; -1 when a signal ended it
    int signal = 0;
};

inline Ended EndedAs(int wait)
{
    Ended e;
    if (WIFEXITED(wait))
        e.status = WEXITSTATUS(wait);
    else if (WIFSIGNALED(wait))
        e.signal = WTERMSIG(wait);
    return e;
}

// The environment of a child: this process's, with some variables set
// ("" unsets one).
using Environment = std::map<std::string, std::string>;

[[noreturn]] inline void ExecChild(const std::vector<std::string> &argv, const Environment &env)
{
    for (const auto &v : env) {
        if (v.second.empty())
            unsetenv(v.first.c_str());
        else
            setenv(v.first.c_str(), v.second.c_str(), 1);
    }
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

struct Finished {
    Ended ended;
    std::string out, err;
};

// Run argv to its end: stdin is the text given, through a pipe; stdout and
// stderr are read apart.
inline Finished RunProcess(const std::vector<std::string> &argv, const std::string &input = "",
                           const Environment &env = {})
{
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err))
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        ExecChild(argv, env);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    signal(SIGPIPE, SIG_IGN);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
        // the child left before reading: what it printed tells why
    }
    close(in[1]);
    Finished f;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string *into[2] = {&f.out, &f.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, size_t(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int wait = 0;
    waitpid(pid, &wait, 0);
    f.ended = EndedAs(wait);
    return f;
}

// A process on a pseudo-terminal: its stdin and stderr are the terminal
// (its controlling one), its stdout the terminal too or a file. What it
// writes to the terminal is read as a person reads the screen.
class PtyProcess {
public:
    // Why no pseudo-terminal can be had here, or "" when one can.
    static std::string Unavailable()
    {
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0)
            return std::string("no pseudo-terminal: posix_openpt: ") + std::strerror(errno);
        std::string why;
        if (grantpt(master) || unlockpt(master) || !ptsname(master))
            why = std::string("no pseudo-terminal: ") + std::strerror(errno);
        close(master);
        return why;
    }

    // stdoutFile: where stdout goes instead of the terminal ("" for the terminal).
    PtyProcess(const std::vector<std::string> &argv, const std::string &stdoutFile = "", const Environment &env = {})
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master_);
        unlockpt(master_);
        std::string slave = ptsname(master_);
        pid_ = fork();
        if (pid_ == 0) {
            setsid(); // a session of its own, whose controlling terminal the pty becomes
            int fd = open(slave.c_str(), O_RDWR);
            int out = stdoutFile.empty() ? fd : open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 0);
            dup2(out, 1);
            dup2(fd, 2);
            close(master_);
            ExecChild(argv, env);
        }
    }

    ~PtyProcess()
    {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0)
            close(master_);
    }

    // Read the screen until it shows text (true), or the process has ended
    // or gone quiet for a long while without it (false): a guard against a
    // test that would hang, not a measure of time.
    bool WaitFor(const std::string &text)
    {
        for (;;) {
            size_t at = screen_.find(text, seen_);
            if (at != std::string::npos) {
                seen_ = at + text.size();
                return true;
            }
            if (ReadSome() != Read::Some)
                return false;
        }
    }

    // Type on the keyboard ("\x04" is Ctrl-D at the start of a line, "\x03" Ctrl-C).
    void Type(const std::string &keys)
    {
        if (write(master_, keys.data(), keys.size()) < 0) {
            // the process has ended: WaitFor and Wait tell how
        }
    }

    // Wait for the end, reading the rest of the screen. A process that has
    // long gone quiet without ending is killed (SIGKILL tells).
    Ended Wait()
    {
        Read r;
        while ((r = ReadSome()) == Read::Some) {
        }
        if (r == Read::Quiet)
            kill(pid_, SIGKILL);
        int wait = 0;
        waitpid(pid_, &wait, 0);
        waited_ = true;
        return EndedAs(wait);
    }

    const std::string &Screen() const { return screen_; }

private:
    enum class Read { Some, Ended, Quiet };

    Read ReadSome()
    {
        pollfd p = {master_, POLLIN, 0};
        int ready = poll(&p, 1, 60000);
        if (ready == 0)
            return Read::Quiet;
        char buf[4096];
        ssize_t n = ready > 0 ? read(master_, buf, sizeof buf) : -1;
        if (n <= 0)
            return Read::Ended; // EIO: every process holding the terminal has ended
        screen_.append(buf, size_t(n));
        return Read::Some;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool waited_ = false;
    std::string screen_;
    size_t seen_ = 0;
};

} // namespace testsupport
