/*
 * stale.cpp - delete an earlier driver for the probed controller: its OEM
 * INF, its driver file in iosubsys and its device and driver keys, so that
 * Windows finds the controller as a new device at the next start.
 *
 * The names come from the probed chip, never from the variant on the
 * command line.
 */
#include "stale.h"
#include "files.h"
#include "folders.h"
#include "layout.h"


/*
 * The INF and the driver file go together or not at all: only an INF that
 * names the chip's driver file is the earlier driver's, and when the driver
 * file's path cannot be composed the INF stays as well. The driver file
 * goes first: the INF is what tells a later run that it is to go, should
 * the power fail between the two.
 */
static void DeleteStaleFiles(const InstalledDriverRecord *record, ChipIndex chip)
{
    char driver[REG_PATH_SIZE];

    if (record->InfFile[0] == '\0' || !InfNamesDriver(record->InfFile, chip))
        return;
    /* The driver file's path is composed in 128 characters. */
    if (!FolderPath(driver, sizeof driver, SYSTEM_FOLDER, IOSUBSYS_FOLDER, ChipDriverFiles[chip]))
        return;
    DeleteFileAnyway(driver);
    DeleteFileAnyway(record->InfFile);
}

void DeleteStaleDriver(const InstalledDriverRecord *record, ChipIndex chip)
{
    DeleteStaleFiles(record, chip);
    DeleteDeviceKeys(record);
}

int RemoveStaleDriver(void)
{
    return RemoveFoundDriver();
}
