/*
 * record.h - where Windows keeps the probed controller: its device keys,
 * their driver keys and the INF its driver came from.
 */
#ifndef IDE_RECORD_H
#define IDE_RECORD_H

#include "chips.h"
#include "regread.h"
#include "state.h"

struct DeviceSlot {
    char DeviceKey[REG_PATH_SIZE];
    char DriverKey[REG_PATH_SIZE];
    int Found;
};

struct InstalledDriverRecord {
    DeviceSlot Slots[3]; /* PCI_BRANCH, CHILD0_BRANCH, CHILD1_BRANCH (layout.h) */
    char InfFile[REG_PATH_SIZE];
};

/*
 * Probe the controller, collect where its driver is installed and delete
 * that, in the running program's form (program.h). 1 when a controller was
 * found; 0 when none was (the not-found message has been shown, nothing
 * was touched).
 */
int RemoveFoundDriver(void);

void CollectInstalledDriver(InstalledDriverRecord *record, ChipIndex chip);
int FindDeviceKey(DeviceSlot *slot, ChipIndex chip, const char *branch);
int FindFirstSubkey(const char *path, char *out, int size);
int ReadDriverKey(DeviceSlot *slot, const char *path);
/* The remover's form may end the process here (its port-driver gate). */
void FindDriverInf(InstalledDriverRecord *record);
int InfNamesDriver(const char *file, ChipIndex chip);
void DeleteDeviceKeys(const InstalledDriverRecord *record);

#endif /* IDE_RECORD_H */
