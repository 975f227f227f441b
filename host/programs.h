// programs.h - the two programs that run on the simulated PC: the system's
// own entry points, linked with their compiled resources.
#pragma once

#include "sim.h"

namespace host {

const sim::Program &IdeSetup();
const sim::Program &IdeRemove();

} // namespace host
