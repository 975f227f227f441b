/*
 * record.cpp - find where Windows keeps the probed controller: its device
 * keys under the enumeration branches, the driver key each one points to,
 * and the OEM INF its driver was installed from; and delete those keys.
 *
 * Both programs share this code; the form they run it in (ProgramForm)
 * says how large a buffer "InfPath" is read into and brings the remover's
 * check of the installed port driver.
 */
#include "record.h"
#include "chips.h"
#include "files.h"
#include "folders.h"
#include "hdcinf.h"
#include "layout.h"
#include "probe.h"
#include "program.h"
#include "regtree.h"
#include "text.h"
#include "textfile.h"

#define DRIVER_VALUE_SIZE 128  /* "Driver" */
#define MAX_INF_PATH_SIZE 260  /* the largest "InfPath" a form reads */
#define DRIVER_PIECE_SIZE 256  /* a piece of an INF line: 255 characters */

static void DropTrailingBlanks(char *text)
{
    int n = lstrlenA(text);

    while (n > 0 && text[n - 1] == ' ')
        text[--n] = '\0';
}

int RemoveFoundDriver(void)
{
    InstalledDriverRecord record;
    ChipIndex chip = ProbeController();

    if (chip == CHIP_NONE) {
        ShowError(ProgramState.NotFoundMessage, ProgramState.Form->NotFoundCaption);
        return 0;
    }
    CollectInstalledDriver(&record, chip);
    ProgramState.Form->DeleteDriver(&record, chip);
    return 1;
}

void CollectInstalledDriver(InstalledDriverRecord *record, ChipIndex chip)
{
    char instance[REG_PATH_SIZE];

    ZeroBytes(record, sizeof *record);

    /* The PCI device key holds instance keys; the first one has "Driver". */
    if (FindDeviceKey(&record->Slots[0], chip, PCI_BRANCH))
        if (FindFirstSubkey(record->Slots[0].DeviceKey, instance, sizeof instance))
            ReadDriverKey(&record->Slots[0], instance);

    if (FindDeviceKey(&record->Slots[1], chip, CHILD0_BRANCH))
        ReadDriverKey(&record->Slots[1], record->Slots[1].DeviceKey);

    if (FindDeviceKey(&record->Slots[2], chip, CHILD1_BRANCH))
        ReadDriverKey(&record->Slots[2], record->Slots[2].DeviceKey);

    FindDriverInf(record);
}

/*
 * A device key is the chip's only when its name holds the maker's vendor
 * ID and the chip's device ID, "VEN_1E6B&DEV_6417", ending there ("&" or
 * the end of the name follows), whatever the case of its letters. The bare
 * "6417" would also be another maker's "DEV_6417" or a "SUBSYS_6417xxxx",
 * whose keys the programs would then delete.
 */
static int NamesChipDevice(const char *name, ChipIndex chip)
{
    char id[CHIP_TEXT_SIZE];
    const char *at;
    int n;

    CopyText(id, sizeof id, CHIP_DEVICE_PREFIX);
    AppendText(id, sizeof id, ChipDeviceIds[chip]);
    n = lstrlenA(id);
    for (at = FindTextIgnoringCase(name, id); at != NULL; at = FindTextIgnoringCase(at + 1, id))
        if (at[n] == '&' || at[n] == '\0')
            return 1;
    return 0;
}

/*
 * The first subkey of the branch that names the chip's device. A name too
 * long for the buffer ends the enumeration there, as any other registry
 * failure does.
 */
int FindDeviceKey(DeviceSlot *slot, ChipIndex chip, const char *branch)
{
    HKEY key;
    char name[REG_NAME_SIZE];
    DWORD index;
    int found = 0;

    slot->DeviceKey[0] = '\0';
    slot->DriverKey[0] = '\0';
    slot->Found = 0;

    if (!OpenMachineKey(branch, &key))
        return 0;
    for (index = 0; !found && ReadSubkeyName(key, index, name); index++)
        found = NamesChipDevice(name, chip);
    RegCloseKey(key);

    if (!found || !JoinPath(slot->DeviceKey, sizeof slot->DeviceKey, branch, name))
        return 0;
    slot->Found = 1;
    return 1;
}

int FindFirstSubkey(const char *path, char *out, int size)
{
    HKEY key;
    char name[REG_NAME_SIZE];
    int ok;

    if (size > 0)
        out[0] = '\0';
    if (!OpenMachineKey(path, &key))
        return 0;
    ok = ReadSubkeyName(key, 0, name) && JoinPath(out, size, path, name);
    RegCloseKey(key);
    return ok;
}

/*
 * A "Driver" value names a driver key only in the form CLASS\INSTANCE: one
 * backslash with a name on each side. "hdc" or "DiskDrive" (a damaged
 * registry) would name a whole device class, and nothing but backslashes
 * the class branch itself: deleting what they resolve to would take every
 * driver of the class, or of every class.
 */
static int IsClassInstance(const char *value)
{
    int i, slash = -1;

    for (i = 0; value[i]; i++) {
        if (value[i] != '\\')
            continue;
        if (slash >= 0)
            return 0;
        slash = i;
    }
    return slash > 0 && value[slash + 1] != '\0';
}

/*
 * The driver key is the class branch and the "Driver" value. A value that
 * would not fit the 128-character path (more than 87 characters) is
 * refused rather than cut, and so is one that does not name one instance
 * of a class.
 */
int ReadDriverKey(DeviceSlot *slot, const char *path)
{
    HKEY key;
    char driver[DRIVER_VALUE_SIZE + 1];
    int ok;

    slot->DriverKey[0] = '\0';
    if (!OpenMachineKey(path, &key))
        return 0;
    ok = ReadValueText(key, "Driver", driver, DRIVER_VALUE_SIZE);
    RegCloseKey(key);
    if (!ok)
        return 0;
    DropTrailingBlanks(driver);
    if (!IsClassInstance(driver))
        return 0;
    return JoinPath(slot->DriverKey, sizeof slot->DriverKey, CLASS_BRANCH, driver);
}

/*
 * "InfPath" is a file name inside the Windows INF folders. Anything that
 * could point elsewhere is refused, so that nothing outside those folders
 * is ever tested or deleted.
 */
static int IsBareFileName(const char *name)
{
    return name[0] != '\0' && !ContainsChar(name, '\\') && !ContainsChar(name, '/') &&
           !ContainsChar(name, ':');
}

/*
 * Compose the Windows folder (asked for with the record's 128 characters),
 * the INF subfolder and the name into out; 1 when that file exists. A
 * composition that does not fit is refused.
 */
static int FindInfIn(char *out, const char *subfolder, const char *name)
{
    if (!FolderPath(out, REG_PATH_SIZE, WINDOWS_FOLDER, subfolder, name) || !FileExists(out)) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}

/* Find the INF of the name in inf, else in inf\other; InfFile empty when in neither. */
static void LocateInf(InstalledDriverRecord *record, const char *name)
{
    /* Windows' own class INF for hard-disk controllers is never recorded. */
    if (!IsBareFileName(name) || lstrcmpiA(name, CLASS_INF_FILE) == 0)
        return;
    if (!FindInfIn(record->InfFile, INF_FOLDER, name))
        FindInfIn(record->InfFile, OTHER_INF_FOLDER, name);
}

/*
 * Only the CHILD0000 device's driver key is consulted. The remover's form
 * checks the installed port driver there first, and may end the process.
 */
void FindDriverInf(InstalledDriverRecord *record)
{
    const ProgramForm *form = ProgramState.Form;
    HKEY key;
    char name[MAX_INF_PATH_SIZE + 1];

    record->InfFile[0] = '\0';
    if (record->Slots[1].DriverKey[0] == '\0' || !OpenMachineKey(record->Slots[1].DriverKey, &key))
        return;
    if (form->CheckPortDriver != NULL)
        form->CheckPortDriver(key);
    if (ReadValueText(key, "InfPath", name, form->InfPathSize))
        LocateInf(record, name);
    RegCloseKey(key);
}

/* Pieces of at most 255 characters: a name split across two is not seen. */
int InfNamesDriver(const char *file, ChipIndex chip)
{
    TextFile f;
    char piece[DRIVER_PIECE_SIZE];
    int named = 0;

    if (!TextOpenRead(&f, file))
        return 0;
    while (!named && TextReadLine(&f, piece, sizeof piece))
        named = ContainsText(piece, ChipDriverFiles[chip]);
    TextClose(&f);
    return named;
}

/* Each key goes with everything below it: slot 0 takes its instance keys. */
void DeleteDeviceKeys(const InstalledDriverRecord *record)
{
    int i;

    for (i = 0; i < 3; i++) {
        if (!record->Slots[i].Found)
            continue;
        DeleteKeyTree(HKEY_LOCAL_MACHINE, record->Slots[i].DeviceKey);
        if (record->Slots[i].DriverKey[0] != '\0')
            DeleteKeyTree(HKEY_LOCAL_MACHINE, record->Slots[i].DriverKey);
    }
}
