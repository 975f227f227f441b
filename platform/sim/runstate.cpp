// runstate.cpp - one run of a program: counting and failing its calls,
// cutting the power, the answers and the transcript.
#include "runstate.h"

namespace sim {

void RunState::Reset(const Program *p)
{
    program = p;
    libraryLoads.clear();
    deviceLists.clear();
    callCounts.clear();
    ioCalls = 0;
    systemCalls = 0;
    callLog.clear();
    powerGoing = false;
    powerCutCall.clear();
    lastError = 0;
    pciWrites = pciReads = 0;
    lastPciAddress = 0;
    events.clear();
    fileHandles.clear();
    keyHandles.clear();
    tokenHandles.clear();
    tokenAccess.clear();
    shutdownPrivilege = false;
    fileJournal.clear();
    journalOpen = true;
}

bool RunState::Enter(const char *call, bool io, bool writesData)
{
    if (logCalls)
        callLog.push_back(call);
    if (++systemCalls == powerCutAt) {
        powerCutCall = call;
        powerGoing = true;
        if (!writesData)
            LosePower();
        return false; // the call writes half of its bytes, then the power is gone
    }
    int nth = ++callCounts[call];
    bool fail = false;
    DWORD error = 0;
    if (io) {
        ++ioCalls;
        if (failNthIo > 0 && ioCalls == failNthIo) {
            fail = true;
            error = failNthIoError;
        }
    }
    for (const Failure &f : failures) {
        if (f.call == call && (f.nth == 0 || f.nth == nth)) {
            fail = true;
            error = f.error;
        }
    }
    if (fail)
        lastError = error;
    return fail;
}

std::optional<Answer> RunState::TakeAnswer()
{
    if (nextAnswer >= answers.size())
        return std::nullopt;
    return answers[nextAnswer++];
}

Event &RunState::Record(const std::string &kind, const std::string &line)
{
    Event e;
    e.kind = kind;
    e.line = line;
    events.push_back(std::move(e));
    return events.back();
}

void RunState::Crash(const std::string &what)
{
    Record("crash", "crash " + what);
    throw CrashSignal{};
}

void RunState::LosePower() { throw PowerCutSignal{}; }

bool RunState::FileIsOpen(const std::shared_ptr<std::string> &data) const
{
    for (const auto &h : fileHandles)
        if (!h.second.probe && h.second.data == data)
            return true;
    return false;
}

} // namespace sim
