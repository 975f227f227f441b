/*
 * program.cpp - the frame both programs run in.
 */
#include "program.h"
#include "cmdline.h"
#include "completion.h"

int RunProgram(const ProgramForm *form, LPSTR tail)
{
    ProgramState.Form = form;
    if (!StoreCommandLine(tail))
        return 0;
    FinishWithRestart(form->Sequence());
    return 0;
}

void ReadCommandLine(void)
{
    if (!ParseCommandLine())
        ExitProcess(0);
    SelectVariantTexts();
}

void ConfirmOrEnd(const char *question)
{
    if (MessageBoxA(NULL, question, ProgramState.Title, MB_YESNO) != IDYES)
        ExitProcess(0);
}
