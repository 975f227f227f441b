/*
 * setup.h - the installer: entry point, main sequence and its stages.
 */
#ifndef IDE_SETUP_H
#define IDE_SETUP_H

#include "state.h"
#include "textfile.h"

/* The installer's Windows GUI entry function. */
int WINAPI SetupWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR tail, int show);

RestartChoice RunSetup(void);

/* The installer's form of the shared core (program.h). */
extern const struct ProgramForm SetupForm;

/* The caption of every message that stops the installer. */
#define SETUP_ERROR_CAPTION "SET UP ERROR!"

/* 1 when the driver disk's files are in the current folder; otherwise the
 * first one missing is named in a message box and the result is 0. */
int CheckDriverDisk(void);

/* 1 when the probe finds no controller, or the one the named driver is
 * for; otherwise 0, after the mismatch message. */
int CheckDriverFitsController(void);

/* Copy the driver file, then idevsd.vxd, into iosubsys. 1 when both are
 * there; 0 after the message that names the first that could not be
 * copied (the second is not tried). */
int CopyDriverFiles(void);

#endif /* IDE_SETUP_H */
