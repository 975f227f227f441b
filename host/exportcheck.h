// exportcheck.h - an export checked before it becomes a machine folder's
// registry.reg: read by the simulated PC's own REGEDIT4 reader (keeping
// nothing), so that what the host programs would refuse is refused at
// import, where the owner can still copy the file again.
#pragma once

#include <iosfwd>
#include <string>

namespace host {

// Read the export as registry.reg will be read: with a REGEDIT4 line put
// before it when it lost its own (as registry.reg gets one). Beyond what
// the reader refuses, an export whose last line has no line end was cut
// short (regedit ends every line with CR LF). Throws MachineError naming
// name and the export's line. A Unicode export, or a text whose first line
// is neither REGEDIT4 nor a section, is left for DerivePc to refuse.
void CheckExport(std::istream &in, const std::string &name);

} // namespace host
