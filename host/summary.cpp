// summary.cpp - the notes and the one line after a run.
#include "summary.h"

#include "ascii.h"
#include "textout.h"

namespace host {

using namespace sim;

namespace {

std::string Quoted(const std::string &text) { return "\"" + Printable(text) + "\""; }

std::string Count(size_t n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "5 files, 9 keys changed", "nothing changed".
std::string Changed(const RunResult &run)
{
    std::string what;
    if (!run.files.empty())
        what = Count(run.files.size(), "file", "files");
    if (!run.deletedKeys.empty())
        what += (what.empty() ? "" : ", ") + Count(run.deletedKeys.size(), "key", "keys");
    return what.empty() ? "nothing changed" : what + " changed";
}

// The program's name in lower case, without a ".exe".
std::string Bare(std::string program)
{
    program = Lower(program);
    if (program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0)
        program.resize(program.size() - 4);
    return program;
}

// "K6417" from the command line's /D:K6417.
std::string DriverNamed(const std::vector<std::string> &words)
{
    for (const std::string &w : words)
        if (w.size() > 3 && w[0] == '/' && (w[1] == 'D' || w[1] == 'd') && w[2] == ':') {
            return Upper(w.substr(3));
        }
    return "";
}

// What a program that ran its course to the restart did.
std::string RanItsCourse(const std::string &program, const std::vector<std::string> &words)
{
    std::string driver = DriverNamed(words);
    std::string the = driver.empty() ? "the driver" : "the " + Printable(driver) + " driver";
    std::string bare = Bare(program);
    if (bare == "idesetup")
        return "installed " + the;
    if (bare == "ideremove")
        return "removed " + the;
    return "ran to the restart";
}

// "(access violation at 0x0040102C in DeleteFileA)" from a crash line.
std::string Fault(const std::string &line)
{
    std::string fault = EventField(line, "fault");
    for (char &c : fault)
        if (c == '-')
            c = ' ';
    std::string at = EventField(line, "address"), call = EventField(line, "call");
    if (!at.empty())
        fault += " at " + at;
    if (!call.empty())
        fault += " in " + call;
    return "(" + Printable(fault) + ")";
}

bool IsPrompt(const Event &e) { return e.kind == "message-box" || e.kind == "dialog"; }

// Where a run that did not restart stopped: the last box or dialog.
std::string StoppedAt(const Event &e)
{
    std::string at = (e.kind == "dialog" ? "the dialog " : "") + Quoted(e.text);
    bool aChoice = e.kind == "dialog" || e.buttons.find('-') != std::string::npos;
    return "stopped at " + at + (aChoice ? " (" + e.answer + ")" : "");
}

// The restart and what came of it; "" when the run did not get there.
std::string Restart(const RunResult &run)
{
    const Event *restart = nullptr;
    const Event *sleep = nullptr;
    const Event *said = nullptr; // a box after a refused restart
    for (const Event &e : run.events) {
        if (e.kind == "restart") {
            restart = &e;
            said = nullptr;
        } else if (e.kind == "sleep" && !restart) {
            sleep = &e;
        } else if (e.kind == "message-box" && restart) {
            said = &e;
        } else if (IsPrompt(e) && !restart) {
            sleep = nullptr; // only a wait after the last question is the restart's
        }
    }
    if (!restart)
        return "";
    if (EventField(restart->line, "result") != "1")
        return "the restart failed" + (said ? ": " + Quoted(said->text) : std::string());
    long ms = sleep ? std::stol("0" + EventField(sleep->line, "ms")) : 0;
    if (ms <= 0)
        return "Windows restarts now";
    return "Windows restarts in " + (ms % 1000 ? Count(size_t(ms), "millisecond", "milliseconds")
                                               : Count(size_t(ms / 1000), "second", "seconds"));
}

// The last one-button box before the restart: what the program had to
// say on the way (a controller not found, an error of a call).
const Event *SaidOnTheWay(const RunResult &run)
{
    const Event *said = nullptr;
    for (const Event &e : run.events) {
        if (e.kind == "restart")
            break;
        if (e.kind == "message-box" && e.buttons.find('-') == std::string::npos)
            said = &e;
    }
    return said;
}

} // namespace

std::string EventField(const std::string &line, const std::string &name)
{
    const std::string key = " " + name + "=";
    size_t at = line.find(key);
    if (at == std::string::npos)
        return "";
    at += key.size();
    return line.substr(at, line.find(' ', at) - at);
}

std::vector<std::string> AnswerNotes(const RunResult &run, const std::vector<std::string> &unused)
{
    std::vector<std::string> notes;
    for (const Event &e : run.events) {
        if (!e.unanswered)
            continue;
        if (e.kind == "dialog") // the default click is its last: then it closed
            notes.push_back("no answer for the dialog " + Quoted(e.text) + ": clicked " +
                            e.answer.substr(e.answer.rfind(',') + 1));
        else
            notes.push_back("no answer for " + Quoted(e.text) + ": took " + e.answer);
    }
    if (!unused.empty()) {
        std::string list;
        for (const std::string &a : unused)
            list += (list.empty() ? "" : ",") + Printable(a);
        notes.push_back((unused.size() == 1 ? "answer left over: " : "answers left over: ") + list);
    }
    return notes;
}

std::string RunSummary(const std::string &program, const std::vector<std::string> &words, const RunResult &run)
{
    if (run.crashed)
        return "crashed " + Fault(run.events.empty() ? "" : run.events.back().line) + "; " + Changed(run) +
               " before";
    if (run.powerCut)
        return "the power was cut during call " + std::to_string(run.powerCut->call) + " (" +
               Printable(run.powerCut->function) + "); " + Changed(run) + " before; run it again to finish";
    std::string restart = Restart(run);
    if (!restart.empty()) {
        const Event *said = SaidOnTheWay(run);
        std::string did = said ? "ran to the restart after " + Quoted(said->text) : RanItsCourse(program, words);
        return did + " (" + Changed(run) + "); " + restart;
    }
    const Event *last = nullptr;
    for (const Event &e : run.events)
        if (IsPrompt(e))
            last = &e;
    std::string ended = last ? StoppedAt(*last) : "ended with exit code " + std::to_string(run.exitCode);
    return ended + "; " + Changed(run);
}

} // namespace host
