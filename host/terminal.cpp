// terminal.cpp - stdin for the prompts and the signals that end a run.
#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace host {

namespace {

volatile sig_atomic_t g_caught = 0;

// The handler writes a byte here, so that a prompt that waits for input
// wakes up even when the signal came just before it began to wait.
int g_wake[2] = {-1, -1};

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void Catch(int signal)
{
    g_caught = signal;
    int saved = errno;
    if (g_wake[1] >= 0 && write(g_wake[1], "!", 1) < 0) {
        // full: a byte is there already
    }
    errno = saved;
}

} // namespace

struct SignalGuard::Saved {
    struct sigaction before[3];
};

SignalGuard::SignalGuard() : saved_(std::make_unique<Saved>())
{
    g_caught = 0;
    if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        g_wake[0] = g_wake[1] = -1;
    struct sigaction a = {};
    a.sa_handler = Catch;
    sigemptyset(&a.sa_mask);
    a.sa_flags = 0; // no SA_RESTART: a waiting read returns with EINTR
    for (int i = 0; i < 3; i++)
        sigaction(kSignals[i], &a, &saved_->before[i]);
}

SignalGuard::~SignalGuard()
{
    for (int i = 0; i < 3; i++)
        sigaction(kSignals[i], &saved_->before[i], nullptr);
    for (int &fd : g_wake) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

bool SignalGuard::Caught() { return g_caught != 0; }

void SignalGuard::RaiseAgain()
{
    int signal = g_caught;
    struct sigaction a = {};
    a.sa_handler = SIG_DFL;
    sigemptyset(&a.sa_mask);
    sigaction(signal, &a, nullptr);
    raise(signal);
    _exit(128 + signal); // not reached: the signal's default ends the process
}

class TerminalInput::Buffer : public std::streambuf {
protected:
    int_type underflow() override
    {
        for (;;) {
            // Wait for a line or a signal, whichever comes first.
            pollfd wait[2] = {{0, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
            if (poll(wait, g_wake[0] >= 0 ? 2 : 1, -1) < 0 && errno != EINTR)
                return traits_type::eof();
            if (SignalGuard::Caught())
                throw Interrupted{};
            if (!(wait[0].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = ::read(0, chars_, sizeof chars_);
            if (n > 0) {
                setg(chars_, chars_, chars_ + n);
                return traits_type::to_int_type(chars_[0]);
            }
            if (n == 0 || errno != EINTR)
                return traits_type::eof();
        }
    }

private:
    char chars_[512];
};

TerminalInput::TerminalInput() : std::istream(nullptr), buffer_(std::make_unique<Buffer>())
{
    rdbuf(buffer_.get());
    // A throw out of the buffer reaches the prompt's caller, not a bad bit.
    exceptions(std::ios::badbit);
}

TerminalInput::~TerminalInput() = default;

} // namespace host
