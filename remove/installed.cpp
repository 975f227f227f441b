/*
 * installed.cpp - is the driver's patch in the class INF, and putting the
 * class INF back as it was before the installer patched it.
 */
#include "remove.h"
#include "files.h"
#include "hdcinf.h"
#include "infswap.h"

#define NOT_RESTORED_MESSAGE "The class INF mshdc.inf could not be restored! Remove fail! "
#define NOT_RESTORED_CAPTION "UNINSTALL ERROR!"

/* The remover's test on the class INF: 1, 0, or -1 when it can't tell. */
static int ClassInfHoldsPatch(void)
{
    char path[MAX_PATH];

    return ClassInfPath(path, CLASS_INF_NAME) ? HoldsDriverPatch(path) : 0;
}

int IsDriverInstalled(void)
{
    return ClassInfHoldsPatch() == 1;
}

/*
 * Only a backup without the patch is the class INF from before the
 * driver. Without one, deleting the driver's file would leave the class
 * INF naming a driver that is gone: the remover stops and deletes nothing.
 * So it does when it can't read the class INF to tell.
 */
void RestoreClassInf(void)
{
    char backup[MAX_PATH];
    int patched = ClassInfHoldsPatch();

    if (patched == 0)
        return;
    if (patched == 1 && ClassInfPath(backup, BACKUP_NAME) && FileExists(backup) && HoldsDriverPatch(backup) == 0 &&
        ReplaceClassInf(backup) && ClassInfHoldsPatch() == 0)
        return;
    ShowError(NOT_RESTORED_MESSAGE, NOT_RESTORED_CAPTION);
    ExitProcess(0);
}
