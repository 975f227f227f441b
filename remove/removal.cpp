/*
 * removal.cpp - the remover's deletions: the driver's INF, files and keys,
 * and the product key.
 */
#include "remove.h"
#include "files.h"
#include "folders.h"
#include "layout.h"
#include "program.h"
#include "record.h"
#include "regtree.h"
#include "text.h"
#include "variant.h"

#define PORT_DRIVER_SIZE 260

/*
 * The remover goes on only when the port driver installed for the primary
 * channel is one of this system's; otherwise it closes the driver key,
 * says there is nothing of its own to remove and ends, with no restart.
 */
static void CheckPortDriver(HKEY driverKey)
{
    char port[PORT_DRIVER_SIZE + 1];

    if (ReadValueText(driverKey, "PortDriver", port, PORT_DRIVER_SIZE) && IsOwnPortDriver(port))
        return;
    RegCloseKey(driverKey);
    ShowError(ProgramState.NothingToRemoveMessage, "Setup Error!");
    ExitProcess(0);
}

/* Delete a file below a folder; a folder too long for 260 characters skips it. */
static void DeleteInFolder(int folder, const char *sub, const char *name)
{
    char path[260];

    if (FolderPath(path, sizeof path, folder, sub, name))
        DeleteFileAnyway(path);
}

void DeleteInstalledDriver(const InstalledDriverRecord *record, ChipIndex chip)
{
    const char *chipFile = ChipDriverFiles[chip];

    if (record->InfFile[0] != '\0' && InfNamesDriver(record->InfFile, chip))
        DeleteFileAnyway(record->InfFile);

    DeleteInFolder(SYSTEM_FOLDER, IOSUBSYS_FOLDER,
                   CurrentVariant()->OwnDriverFile ? CurrentVariant()->DriverFile : chipFile);
    /* The installer put idevsd.vxd beside the driver file; it goes with it. */
    DeleteInFolder(SYSTEM_FOLDER, IOSUBSYS_FOLDER, IDE_VXD_NAME);
    DeleteInFolder(WINDOWS_FOLDER, OTHER_INF_FOLDER, "MicrosoftMSHDC.INF");

    if (ProgramState.Preload) {
        DeleteInFolder(WINDOWS_FOLDER, CABS_FOLDER, "orvhdd.inf");
        DeleteInFolder(WINDOWS_FOLDER, CABS_FOLDER, chipFile);
    }

    DeleteDeviceKeys(record);
}

/* The remover's form: its captions, the PRELOAD switch, the variant's
 * nothing-to-remove message, "InfPath" read into 260 bytes after the
 * port-driver gate. */
const ProgramForm RemoveForm = {
    RunRemove,
    "UNINSTALL ERROR!", 1,
    &VariantRow::RemoveTitle, &VariantRow::NothingToRemoveMessage, ProgramState.NothingToRemoveMessage,
    sizeof ProgramState.NothingToRemoveMessage,
    260, CheckPortDriver, "Remove Error", DeleteInstalledDriver,
};

int RemoveDriver(void)
{
    return RemoveFoundDriver();
}

/* The parent stays, even when it is left empty. */
void RemoveProductKey(void)
{
    const VariantRow *row = CurrentVariant();
    HKEY key;

    if (row->ProductKey == NULL)
        return;
    if (!OpenMachineKey(row->ProductParent, &key))
        return;
    DeleteKeyTree(key, row->ProductKey);
    RegCloseKey(key);
}
