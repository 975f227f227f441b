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

int IsDriverInstalled(void)
{
    char path[MAX_PATH];

    return ClassInfPath(path, CLASS_INF_NAME) && HoldsDriverPatch(path);
}

/*
 * Only a backup without the patch is the class INF from before the
 * driver. Without one, deleting the driver's file would leave the class
 * INF naming a driver that is gone: the remover stops and deletes nothing.
 */
void RestoreClassInf(void)
{
    char backup[MAX_PATH];

    if (!IsDriverInstalled())
        return;
    if (ClassInfPath(backup, BACKUP_NAME) && FileExists(backup) && !HoldsDriverPatch(backup) &&
        ReplaceClassInf(backup) && !IsDriverInstalled())
        return;
    ShowError(NOT_RESTORED_MESSAGE, NOT_RESTORED_CAPTION);
    ExitProcess(0);
}
