// summary.h - what a person is told on stderr after a run: the answers no
// one gave, and one line that says what happened. Both are read from the
// run's events (the boxes, the dialog, the restart, a crash) and its
// changes, never from a list of the programs' messages.
#pragma once

#include <string>
#include <vector>

#include "sim.h"

namespace host {

// One note for each box or dialog that took its default because the
// answers had run out where no one could be asked, then one for answers
// left over ("no answer for "Are you sure ...?": took yes").
std::vector<std::string> AnswerNotes(const sim::RunResult &run, const std::vector<std::string> &unused);

// The outcome in words, for example
//   installed the K6417 driver (5 files, 9 keys changed); Windows restarts in 30 seconds
//   stopped at "Driver already has been installed! Setup fail! "; nothing changed
//   crashed (access violation at 0x0040102C); 2 files changed before
// program is the program's name, words its command line.
std::string RunSummary(const std::string &program, const std::vector<std::string> &words, const sim::RunResult &run);

// "1025" out of "restart flags=2 result=1" for "result": a field of an
// event line; "" when it has none.
std::string EventField(const std::string &line, const std::string &name);

} // namespace host
