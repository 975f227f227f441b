/*
 * setup.cpp - the installer's entry point and main sequence.
 *
 * Nothing is deleted before the class INF holds the driver, and the
 * completion dialog comes last, when everything is done: a stop on the
 * way leaves the earlier driver working, and a restart from the Start menu
 * while the dialog is up leaves nothing undone.
 */
#include "setup.h"
#include "classinf.h"
#include "cleanup.h"
#include "completion.h"
#include "infswap.h"
#include "program.h"
#include "stale.h"

#define CLASS_INF_FAILED_MESSAGE "Setup cannot update the class INF mshdc.inf! Setup fail! "

/* The installer's form: its captions, the variant's driver file kept for
 * the copy, and "InfPath" read into 128 bytes with no port-driver gate. */
const ProgramForm SetupForm = {
    RunSetup,
    SETUP_ERROR_CAPTION, 0,
    &VariantRow::SetupTitle, &VariantRow::DriverFile, ProgramState.DriverFile, sizeof ProgramState.DriverFile,
    128, NULL, "Setup Error", DeleteStaleDriver,
};

int WINAPI SetupWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR tail, int show)
{
    return RunProgram(&SetupForm, tail);
}

/* The class INF points at the driver: patched and committed now, or by
 * an earlier run that was cut short. Otherwise the message, and the end. */
static void PointClassInfAtDriver(void)
{
    int patch = PatchClassInf();

    if (patch == PATCH_IN_PLACE || (patch == PATCH_INSERTED && CommitClassInf()))
        return;
    ShowError(CLASS_INF_FAILED_MESSAGE, SETUP_ERROR_CAPTION);
    ExitProcess(0);
}

RestartChoice RunSetup(void)
{
    int found;

    ReadCommandLine();
    if (!CheckDriverDisk() || !CheckDriverFitsController())
        ExitProcess(0);
    ConfirmOrEnd("Are you sure to set up the BUS MASTER IDE driver?");

    FinishClassInfReplacement();
    PointClassInfAtDriver();
    /* The earlier driver goes before the new one is copied. */
    found = RemoveStaleDriver();
    if (!CopyDriverFiles())
        ExitProcess(0);
    ClearDeviceEnumeration();
    return CompletionChoice(found);
}
