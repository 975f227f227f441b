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
 * The form a program finds and removes an installed driver in: the size of
 * the buffer that "InfPath" is read into (at most 260); a check of the
 * primary channel's open driver key before that (the remover's port-driver
 * gate, which closes the key and ends the process when the installed port
 * driver is not one of this system's), or NULL; the caption of the
 * not-found message; and what the program deletes of a found driver.
 */
struct RecordForm {
    DWORD InfPathSize;
    void (*CheckPortDriver)(HKEY driverKey);
    const char *NotFoundCaption;
    void (*DeleteDriver)(const InstalledDriverRecord *record, ChipIndex chip);
};

/*
 * Probe the controller, collect where its driver is installed and delete
 * that, in the program's form. 1 when a controller was found; 0 when none
 * was (the not-found message has been shown, nothing was touched).
 */
int RemoveFoundDriver(const RecordForm *form);

void CollectInstalledDriver(InstalledDriverRecord *record, ChipIndex chip, const RecordForm *form);
int FindDeviceKey(DeviceSlot *slot, ChipIndex chip, const char *branch);
int FindFirstSubkey(const char *path, char *out, int size);
int ReadDriverKey(DeviceSlot *slot, const char *path);
void FindDriverInf(InstalledDriverRecord *record, const RecordForm *form);
int InfNamesDriver(const char *file, ChipIndex chip);
void DeleteDeviceKeys(const InstalledDriverRecord *record);

#endif /* IDE_RECORD_H */
