// person.cpp - the person at the terminal, by default the process's own.
#include "person.h"

#include <iostream>

namespace sim {

Person::Person() : terminalOut(&std::cout), terminalIn(&std::cin) {}

} // namespace sim
