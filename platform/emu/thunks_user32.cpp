// user32.cpp - the USER32 functions a program may import: message boxes,
// the dialog (whose procedure is the program's own code), the restart,
// and wsprintfA with the program's cdecl arguments.
#include <cstdarg>
#include <cstring>
#include <stdexcept>
#include <string>

#include "call.h"
#include "imports.h"
#include "pcimpl.h"
#include "process.h"

namespace emu {

namespace {

// The host DLGPROC the simulated PC's dialog engine calls: it runs the
// program's procedure of the innermost open dialog (the engine only talks
// to that one) and hands back what it returns.
INT_PTR CALLBACK ProgramDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    Process &p = Process::Current();
    if (p.dialogProcedures.empty())
        throw std::logic_error("a dialog procedure called with no dialog of the program open");
    uint32_t procedure = p.dialogProcedures.back();
    return INT_PTR(int32_t(p.CallProgram(procedure, {ToProgram(dialog), message, uint32_t(wParam), uint32_t(lParam)})));
}

uint32_t DialogBox(Call &c)
{
    uint32_t procedure = c.Arg(3);
    std::vector<uint32_t> &open = c.process.dialogProcedures;
    open.push_back(procedure);
    struct Close {
        std::vector<uint32_t> &open;
        ~Close() { open.pop_back(); }
    } close{open};
    return uint32_t(DialogBoxParamA(c.Module(0), c.TextOrNumber(1), c.Window(2),
                                    procedure ? ProgramDialogProcedure : nullptr, LPARAM(c.Int(4))));
}

// One piece of a wsprintfA format: literal text and at most one
// conversion, and what that conversion takes from the arguments.
struct Piece {
    std::string format;
    char takes = 0; // 'i' an int, 'u' an unsigned, 's' a string, 0 nothing
};

// The format cut before each conversion, read by the rules of the
// simulated PC's wsprintfA: %% is text; flags - 0 #, a width, the size
// prefixes l and h, then the type.
std::vector<Piece> Pieces(const char *format)
{
    std::vector<Piece> pieces(1);
    for (const char *p = format; *p;) {
        if (*p != '%' || p[1] == '%') {
            size_t n = *p == '%' ? 2 : 1;
            pieces.back().format.append(p, n);
            p += n;
            continue;
        }
        const char *start = p++;
        while (*p == '-' || *p == '0' || *p == '#')
            p++;
        while (*p >= '0' && *p <= '9')
            p++;
        while (*p == 'l' || *p == 'h')
            p++;
        Piece piece;
        switch (*p) {
        case 'd': case 'i': case 'c': piece.takes = 'i'; break;
        case 'u': case 'x': case 'X': piece.takes = 'u'; break;
        case 's': piece.takes = 's'; break;
        }
        if (*p)
            p++;
        piece.format.assign(start, p);
        pieces.push_back(piece);
    }
    return pieces;
}

int FormatPiece(char *out, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    int n = sim::FormatText(out, format, ap);
    va_end(ap);
    return n;
}

// wsprintfA with the program's arguments: one call of the program, which
// the simulated PC formats piece by piece, each with its one argument, as
// the whole format would have taken it.
uint32_t FormatText(Call &c)
{
    sim::CurrentPc().run.Enter("wsprintfA", false);
    const char *format = c.Text(1);
    std::string out;
    int next = 2;
    char piece[1024];
    for (const Piece &p : Pieces(format ? format : "")) {
        switch (p.takes) {
        case 'i': FormatPiece(piece, p.format.c_str(), c.Int(next++)); break;
        case 'u': FormatPiece(piece, p.format.c_str(), unsigned(c.Arg(next++))); break;
        case 's': FormatPiece(piece, p.format.c_str(), c.Text(next++)); break;
        default: FormatPiece(piece, p.format.c_str());
        }
        out += piece;
    }
    if (out.size() > 1023) // at most 1024 characters with the NUL, as on Windows
        out.resize(1023);
    char *to = c.Buffer(0, uint32_t(out.size()) + 1);
    if (!to)
        throw BadPointer{0, kWrite};
    std::memcpy(to, out.c_str(), out.size() + 1);
    return uint32_t(out.size());
}

} // namespace

std::vector<Thunk> User32Thunks()
{
    return {
        {"CheckRadioButton",
         [](Call &c) { return uint32_t(CheckRadioButton(c.Window(0), c.Int(1), c.Int(2), c.Int(3))); }},
        {"DialogBoxParamA", DialogBox},
        {"EndDialog", [](Call &c) { return uint32_t(EndDialog(c.Window(0), INT_PTR(c.Int(1)))); }},
        {"ExitWindowsEx", [](Call &c) { return uint32_t(ExitWindowsEx(c.Arg(0), c.Arg(1))); }},
        {"MessageBoxA",
         [](Call &c) { return uint32_t(MessageBoxA(c.Window(0), c.Text(1), c.Text(2), c.Arg(3))); }},
        {"wsprintfA", FormatText}, // cdecl: the caller pops
    };
}

} // namespace emu
