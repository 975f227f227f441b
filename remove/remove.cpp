/*
 * remove.cpp - the remover's entry point and main sequence.
 */
#include "remove.h"
#include "cleanup.h"
#include "completion.h"
#include "infswap.h"
#include "program.h"

int WINAPI RemoveWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR tail, int show)
{
    return RunProgram(&RemoveForm, tail);
}

RestartChoice RunRemove(void)
{
    RestartChoice choice;

    ReadCommandLine();
    ConfirmOrEnd("Are you sure to remove the BUS MASTER IDE driver?");

    FinishClassInfReplacement();
    RestoreClassInf();
    choice = CompletionChoice(RemoveDriver());
    ClearDeviceEnumeration();
    RemoveProductKey();
    return choice;
}
