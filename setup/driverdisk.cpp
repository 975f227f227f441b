/*
 * driverdisk.cpp - the driver disk's files: checking that the installer
 * was started beside them, and copying the driver file and idevsd.vxd into
 * the system folder's iosubsys.
 */
#include "setup.h"
#include "files.h"
#include "folders.h"
#include "layout.h"
#include "text.h"
#include "variant.h"

/* Show "BEFORE name AFTER" under the installer's error caption. */
static void ReportFile(const char *before, const char *name, const char *after)
{
    char text[128];

    CopyText(text, sizeof text, before);
    AppendText(text, sizeof text, name);
    AppendText(text, sizeof text, after);
    ShowError(text, SETUP_ERROR_CAPTION);
}

/*
 * Copy one file of the current folder into the system folder's iosubsys,
 * overwriting an earlier copy. Both folders are fetched afresh. A copy
 * that fails (a floppy that can't be read, a full disk), or whose path
 * does not fit, is said, and the copies stop there.
 */
static int CopyToIosubsys(const char *name)
{
    char source[260], destination[260];

    if (FolderPath(source, sizeof source, CURRENT_FOLDER, NULL, name) &&
        FolderPath(destination, sizeof destination, SYSTEM_FOLDER, IOSUBSYS_FOLDER, name) &&
        CopyFileOver(source, destination))
        return 1;
    ReportFile("Setup could not copy ", name, "! Please run setup again. ");
    return 0;
}

int CopyDriverFiles(void)
{
    return CopyToIosubsys(ProgramState.DriverFile) && CopyToIosubsys(IDE_VXD_NAME);
}

/*
 * Started from anywhere but the driver disk's folder (Start, Run; a
 * shortcut), the installer would delete the earlier driver and install
 * nothing. So before it asks anything it looks for the disk's files in the
 * current folder: the vendor INF, the variant's driver file, idevsd.vxd.
 */
int CheckDriverDisk(void)
{
    const char *names[3];
    char path[260];
    int i;

    names[0] = CurrentVariant()->VendorInf;
    names[1] = CurrentVariant()->DriverFile;
    names[2] = IDE_VXD_NAME;
    for (i = 0; i < 3; i++)
        if (!FolderPath(path, sizeof path, CURRENT_FOLDER, NULL, names[i]) || !FileExists(path)) {
            ReportFile("Setup file ", names[i], " not found! Please run setup from the driver disk. ");
            return 0;
        }
    return 1;
}
