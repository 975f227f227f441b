// regedit4_fuzz.cpp - loading REGEDIT4 text into the simulated registry.
//
// Input: the text of a registry.reg.
//
// Properties: a text is either refused with a MachineError that names its
// line, or loaded; what was loaded saves to a text that loads again into
// the same tree, and saving that gives the same text again (the round trip
// is exact); a PC loads the same text the same way; read in two pieces cut
// anywhere (as a file is read, a block at a time) it loads the same tree or
// is refused with the same message.
#include <cstdint>
#include <string>

#include "fuzz_text.h"
#include "regedit4.h"
#include "registry.h"
#include "sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const size_t cut = size ? size_t(data[size - 1]) * 131 % (size + 1) : 0;
    sim::Registry pieces;
    std::string piecesError;
    try {
        sim::Regedit4Reader reader(pieces);
        reader.Feed(std::string_view(text).substr(0, cut));
        reader.Feed(std::string_view(text).substr(cut));
        reader.Finish();
    } catch (const sim::MachineError &e) {
        piecesError = sim::Located(e);
    }
    sim::Registry registry;
    try {
        registry.Load(text);
    } catch (const sim::MachineError &e) {
        FUZZ_CHECK(e.line > 0, e.message);
        FUZZ_CHECK(piecesError == sim::Located(e), "cut at " + std::to_string(cut) + ": " + piecesError);
        return 0;
    }
    FUZZ_CHECK(piecesError.empty(), "cut at " + std::to_string(cut) + ": " + piecesError);
    const std::string saved = registry.Save();
    FUZZ_CHECK(pieces.Save() == saved, "cut at " + std::to_string(cut));
    sim::Registry again;
    try {
        again.Load(saved);
    } catch (const sim::MachineError &e) {
        fuzz::Broken("the saved text loads again", e.message + "\n" + saved);
    }
    FUZZ_CHECK(again.AllKeyPaths() == registry.AllKeyPaths(), saved);
    FUZZ_CHECK(again.Save() == saved, saved);

    sim::Pc pc;
    pc.LoadRegistry(text);
    FUZZ_CHECK(pc.ExportRegistry() == saved);
    return 0;
}
