// person.h - the person at the terminal: whether one is there, and where
// a box or the dialog is drawn for them and their choice read. The answers
// given beforehand belong to the run (runstate.h).
#pragma once

#include <iosfwd>

namespace sim {

struct Person {
    bool interactive = false; // asked when the answers run out
    std::ostream *terminalOut;
    std::istream *terminalIn;

    Person(); // std::cin and std::cout
};

} // namespace sim
