// terminal.h - the person at the terminal: the answers typed on stdin, and
// the signals (Ctrl-C, a closed terminal, kill) that end a run.
//
// While a run is on, SIGINT, SIGTERM and SIGHUP are caught: a prompt that
// is waiting gives up (Interrupted is thrown from its read), a run that is
// computing finishes its simulated run, and either way the run writes
// nothing, removes its temporary folder and ends by the same signal, so the
// shell sees what it would have seen (status 130 for Ctrl-C).
#pragma once

#include <istream>
#include <memory>
#include <streambuf>

namespace host {

// A prompt's read was interrupted by one of the signals.
struct Interrupted {};

class SignalGuard {
public:
    SignalGuard();  // catch the signals
    ~SignalGuard(); // as they were
    SignalGuard(const SignalGuard &) = delete;
    SignalGuard &operator=(const SignalGuard &) = delete;

    static bool Caught();
    // End the process by the signal caught, as it would have ended.
    [[noreturn]] void RaiseAgain();

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

// stdin read a line at a time, for the prompts: a read that a caught signal
// interrupts throws Interrupted out of the prompt.
class TerminalInput : public std::istream {
public:
    TerminalInput();
    ~TerminalInput() override;

private:
    class Buffer;
    std::unique_ptr<Buffer> buffer_;
};

} // namespace host
