// diff.h - what a run did to the PC, shown as a person reads it (--diff):
// a unified diff of every text file it created, modified or deleted, the
// size and CRC-32 of a binary file before and after, and each key tree it
// deleted as REGEDIT4 text with "-" in front (what Windows loses at the
// next start).
//
// It takes what a run recorded, however the run was made: the host
// programs on the simulated PC, or any other runner whose PC kept the
// changes (Pc::KeepChanges).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "sim.h"

namespace host {

// How the diff is written for where it goes.
struct DiffStyle {
    bool colour = false; // ANSI colours, for a terminal
    bool utf8 = false;   // the PC's Windows-1252 text as UTF-8, for a UTF-8 locale
};

// The changes, then one line that sums them up, as "git diff --stat"
// ends: files created, modified and deleted, lines added and removed,
// key trees deleted.
void WriteDiff(std::ostream &out, const std::vector<sim::FileChange> &files,
               const std::vector<sim::KeyDeletion> &deletedKeys, DiffStyle style = {});
inline void WriteDiff(std::ostream &out, const sim::RunResult &run, DiffStyle style = {})
{
    WriteDiff(out, run.files, run.deletedKeys, style);
}

// The pieces, for their tests.
bool LooksLikeText(const std::string &bytes); // no NUL, no control byte but tab, line ends, form feed, ^Z
uint32_t Crc32(const std::string &bytes);

} // namespace host
