// win32_user32.cpp - the calls of USER32 besides the message box and the
// dialog (messagebox.cpp, dialog.cpp): wsprintfA and the restart.
#include "pcimpl.h"

#include <cstdarg>
#include <cstring>

using namespace sim;

// wsprintfA: %d %i %u %x %X %s %c %% with the flags '-' and '0', a width,
// and the size prefixes l and h; at most 1024 characters, as on Windows.
int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...)
{
    CurrentPc().run.Enter("wsprintfA", false);
    va_list ap;
    va_start(ap, lpFmt);
    int n = FormatText(lpOut, lpFmt, ap);
    va_end(ap);
    return n;
}

int sim::FormatText(char *lpOut, const char *lpFmt, va_list ap)
{
    std::string out;
    for (const char *p = lpFmt; *p; p++) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        p++;
        if (*p == '%') {
            out += '%';
            continue;
        }
        bool left = false, zero = false;
        for (; *p == '-' || *p == '0' || *p == '#'; p++) {
            if (*p == '-')
                left = true;
            if (*p == '0')
                zero = true;
        }
        int width = 0;
        for (; *p >= '0' && *p <= '9'; p++)
            width = width * 10 + (*p - '0');
        while (*p == 'l' || *p == 'h')
            p++;
        std::string field;
        bool numeric = true;
        switch (*p) {
        case 'd':
        case 'i': {
            int v = va_arg(ap, int);
            field = std::to_string(v);
            break;
        }
        case 'u':
            field = std::to_string(va_arg(ap, unsigned int));
            break;
        case 'x':
        case 'X': {
            unsigned int v = va_arg(ap, unsigned int);
            const char *digits = *p == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
            do {
                field.insert(field.begin(), digits[v & 15]);
                v >>= 4;
            } while (v);
            break;
        }
        case 's': {
            const char *s = va_arg(ap, const char *);
            field = s ? s : "(null)";
            numeric = false;
            break;
        }
        case 'c':
            field = std::string(1, char(va_arg(ap, int)));
            numeric = false;
            break;
        case '\0':
            p--;
            continue;
        default: // unknown conversion: written as it stands
            field = std::string(1, *p);
            numeric = false;
        }
        if (int(field.size()) < width) {
            size_t pad = width - field.size();
            if (left)
                field.append(pad, ' ');
            else if (zero && numeric) {
                size_t at = (!field.empty() && field[0] == '-') ? 1 : 0;
                field.insert(at, pad, '0');
            } else
                field.insert(0, pad, ' ');
        }
        out += field;
    }
    if (out.size() > 1023)
        out.resize(1023);
    std::memcpy(lpOut, out.c_str(), out.size() + 1);
    return int(out.size());
}

BOOL WINAPI ExitWindowsEx(UINT uFlags, DWORD dwReason)
{
    Pc::Impl &pc = CurrentPc();
    bool failed = pc.run.Enter("ExitWindowsEx", false);
    // The NT family restarts only for a process that holds the shutdown
    // privilege; Windows 95/98 knows no privileges.
    if (!failed && pc.machine.version == Version::NT && !pc.run.shutdownPrivilege) {
        pc.run.SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        failed = true;
    }
    pc.run.Record("restart", "restart flags=" + std::to_string(uFlags) + " result=" + (failed ? "0" : "1"));
    return failed ? FALSE : TRUE;
}
