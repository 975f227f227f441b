// messagebox.cpp - MessageBoxA: a scripted answer, the person at the
// terminal, or the box's first button.
#include "pcimpl.h"

#include <iostream>
#include <sstream>

using namespace sim;

namespace {

struct Button {
    const char *word; // the answer that presses it
    int id;           // what MessageBoxA returns
};

// The buttons of a box type, first (default) button first.
std::vector<Button> ButtonsOf(UINT type)
{
    switch (type & 0x0F) {
    case 0x00: return {{"ok", IDOK}};
    case 0x01: return {{"ok", IDOK}, {"cancel", IDCANCEL}};
    case 0x02: return {{"abort", 3}, {"retry", 4}, {"ignore", 5}};
    case 0x03: return {{"yes", IDYES}, {"no", IDNO}, {"cancel", IDCANCEL}};
    case 0x04: return {{"yes", IDYES}, {"no", IDNO}};
    case 0x05: return {{"retry", 4}, {"cancel", IDCANCEL}};
    }
    return {{"ok", IDOK}};
}

std::string ButtonList(const std::vector<Button> &buttons, const char *between)
{
    std::string s;
    for (size_t i = 0; i < buttons.size(); i++)
        s += (i ? between : "") + std::string(buttons[i].word);
    return s;
}

// Break text into lines of at most width characters, at blanks where possible.
std::vector<std::string> Wrap(const std::string &text, size_t width)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string para;
    while (std::getline(in, para)) {
        while (para.size() > width) {
            size_t cut = para.rfind(' ', width);
            if (cut == std::string::npos || cut == 0)
                cut = width;
            lines.push_back(para.substr(0, cut));
            para = para.substr(cut == width ? cut : cut + 1);
        }
        lines.push_back(para);
    }
    if (lines.empty())
        lines.push_back("");
    return lines;
}

// What the end of the input takes: the choice that goes no further.
const Button &SafeButton(const std::vector<Button> &buttons)
{
    for (const char *safe : {"cancel", "no", "abort"})
        for (const Button &b : buttons)
            if (std::string(b.word) == safe)
                return b;
    return buttons[0];
}

// "[Y/n]": each button's letter, the first one's (Enter's) in capitals.
std::string Choices(const std::vector<Button> &buttons)
{
    std::string s = "[";
    for (size_t i = 0; i < buttons.size(); i++)
        s += std::string(i ? "/" : "") + char(i ? buttons[i].word[0] : buttons[i].word[0] - 'a' + 'A');
    return s + "]";
}

// Why a word is no answer, and what is.
std::string NotAnAnswer(const std::string &word, const std::vector<Button> &buttons)
{
    std::string letters;
    for (size_t i = 0; i < buttons.size(); i++)
        letters += std::string(i ? ", " : "") + buttons[i].word[0];
    return Quote(word) + " is not an answer here: type " + ButtonList(buttons, ", ") + " (or " + letters +
           "), or press Enter for " + buttons[0].word + "\n";
}

void Draw(std::ostream &out, LPCSTR text, LPCSTR caption, const std::vector<Button> &buttons)
{
    const size_t width = 56;
    std::string rule = "+" + std::string(width + 2, '-') + "+\n";
    auto row = [&](const std::string &s) { out << "| " << s << std::string(width - s.size(), ' ') << " |\n"; };
    out << rule;
    for (const std::string &l : Wrap(caption ? caption : "Error", width))
        row(l);
    out << rule;
    for (const std::string &l : Wrap(text ? text : "", width))
        row(l);
    row("");
    std::string bar;
    for (const Button &b : buttons) {
        std::string w = b.word;
        w[0] = char(w[0] - 'a' + 'A');
        bar += "[ " + w + " ]  ";
    }
    row(std::string((width - bar.size()) / 2, ' ') + bar);
    out << rule;
}

// Draw the box on the terminal and read the person's choice: a button's
// word or its first letter; Enter presses the first button, as on Windows;
// the end of the input takes the safe choice.
const Button *AskPerson(Pc::Impl &pc, LPCSTR text, LPCSTR caption, const std::vector<Button> &buttons)
{
    std::ostream &out = *pc.person.terminalOut;
    Draw(out, text, caption, buttons);
    for (;;) {
        out << "Answer " << Choices(buttons) << ": " << std::flush;
        std::string line;
        if (!std::getline(*pc.person.terminalIn, line)) {
            const Button &safe = SafeButton(buttons);
            out << safe.word << " (end of input)\n" << std::flush;
            return &safe;
        }
        std::string word = Lower(std::string(Trim(line, " \t\r")));
        if (word.empty())
            return &buttons[0];
        for (const Button &b : buttons)
            if (word == b.word || (word.size() == 1 && word[0] == b.word[0]))
                return &b;
        out << NotAnAnswer(word, buttons);
    }
}

} // namespace

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    Pc::Impl &pc = CurrentPc();
    pc.run.Enter("MessageBoxA", false);
    std::vector<Button> buttons = ButtonsOf(uType);
    const Button *pressed = nullptr;
    bool unanswered = false;
    if (std::optional<Answer> a = pc.run.TakeAnswer()) {
        for (const Button &b : buttons)
            if (a->value == b.word)
                pressed = &b;
        if (!pressed)
            throw MachineError{"answer " + std::to_string(a->position) + " \"" + a->written +
                               "\" does not fit the message box " + Quote(lpText) +
                               ", which offers " + ButtonList(buttons, ", ")};
    } else if (pc.person.interactive) {
        pressed = AskPerson(pc, lpText, lpCaption, buttons);
    } else {
        pressed = &buttons[0];
        unanswered = true;
    }
    Event &e = pc.run.Record("message-box", "message-box caption=" + Quote(lpCaption) + " text=" + Quote(lpText) +
                                            " buttons=" + ButtonList(buttons, "-") + " answer=" + pressed->word);
    e.text = lpText ? lpText : "";
    e.buttons = ButtonList(buttons, "-");
    e.answer = pressed->word;
    e.unanswered = unanswered;
    return pressed->id;
}
