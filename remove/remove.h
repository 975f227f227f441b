/*
 * remove.h - the remover: entry point, main sequence and its stages.
 */
#ifndef IDE_REMOVE_H
#define IDE_REMOVE_H

#include "state.h"

/* The remover's Windows GUI entry function. */
int WINAPI RemoveWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR tail, int show);

RestartChoice RunRemove(void);

/* 1 when the class INF's [ORV_HDC] section holds the driver's model line. */
int IsDriverInstalled(void);
/* Put mshdc.ing back in mshdc.inf's place when the driver's patch is in
 * it. When that can't be done (no backup, a patched backup, a failed
 * copy), or the class INF can't be read to tell, it does not return: the
 * message, then exit code 0. */
void RestoreClassInf(void);

/* Probe, collect and delete; 0 (after the message) when no controller. */
int RemoveDriver(void);
struct InstalledDriverRecord;
void DeleteInstalledDriver(const InstalledDriverRecord *record, ChipIndex chip);

/* The remover's form of the shared core (program.h). */
extern const struct ProgramForm RemoveForm;
/* Delete the product key of the variant; the parent key stays. */
void RemoveProductKey(void);

#endif /* IDE_REMOVE_H */
