// call.cpp - see call.h.
#include "call.h"

#include <cstring>

#include "pcimpl.h"
#include "process.h"

namespace emu {

// An argument beyond the stack's end is a read the function would fault on.
uint32_t Call::Arg(int i) const
{
    uint32_t at = esp_ + 4 + 4 * uint32_t(i);
    const uint8_t *bytes = process.cpu().Span(at, 4, kRead);
    if (!bytes)
        throw BadPointer{at, kRead};
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

const char *Call::Text(int i) const
{
    uint32_t at = Arg(i);
    if (at == 0)
        return nullptr;
    int64_t length = process.cpu().StringLength(at);
    if (length < 0)
        throw BadPointer{at, kRead};
    return reinterpret_cast<const char *>(process.cpu().Span(at, uint32_t(length) + 1, kRead));
}

LPCSTR Call::TextOrNumber(int i) const
{
    uint32_t v = Arg(i);
    if (v < 0x10000)
        return reinterpret_cast<LPCSTR>(uintptr_t(v));
    return Text(i);
}

char *Call::Buffer(int i, uint32_t size) const
{
    uint32_t at = Arg(i);
    if (at == 0)
        return nullptr;
    uint8_t *bytes = process.cpu().Span(at, size, kRead | kWrite);
    if (!bytes)
        throw BadPointer{at, kWrite};
    return reinterpret_cast<char *>(bytes);
}

const char *Call::Input(int i, uint32_t size) const
{
    uint32_t at = Arg(i);
    if (at == 0)
        return nullptr;
    uint8_t *bytes = process.cpu().Span(at, size, kRead);
    if (!bytes)
        throw BadPointer{at, kRead};
    return reinterpret_cast<const char *>(bytes);
}

HANDLE Call::Handle(int i) const { return reinterpret_cast<HANDLE>(intptr_t(int32_t(Arg(i)))); }
HKEY Call::Key(int i) const { return reinterpret_cast<HKEY>(uintptr_t(Arg(i))); }
HWND Call::Window(int i) const { return reinterpret_cast<HWND>(uintptr_t(Arg(i))); }

HMODULE Call::Module(int i) const
{
    uint32_t v = Arg(i);
    if (v != 0 && v == process.imageBase())
        return sim::ProgramInstance();
    return reinterpret_cast<HMODULE>(uintptr_t(v));
}

uint32_t ToProgram(const void *handle) { return uint32_t(reinterpret_cast<uintptr_t>(handle)); }

uint32_t ToProgram(HMODULE module)
{
    if (module && module == sim::ProgramInstance())
        return Process::Current().imageBase();
    return ToProgram(static_cast<const void *>(module));
}

} // namespace emu
