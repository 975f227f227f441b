/*
 * layout.h - the places on a Windows 95/98 PC that the programs work in:
 * the registry branches where Windows keeps the hard-disk controllers, and
 * the folders below the Windows and system folders. Every program, test
 * and tool names them from here.
 *
 * Key paths are relative to HKEY_LOCAL_MACHINE; folder names are joined
 * to the Windows folder (WINDOWS_FOLDER) or the system folder
 * (SYSTEM_FOLDER) of folders.h.
 */
#ifndef IDE_LAYOUT_H
#define IDE_LAYOUT_H

/* The device enumeration: PCI devices, and the two channels of a
 * dual-channel controller as children of the multi-function enumerator. */
#define ENUM_KEY "Enum"
#define PCI_BRANCH "Enum\\PCI"
#define CHILD0_BRANCH "Enum\\MF\\CHILD0000" /* the primary channel */
#define CHILD1_BRANCH "Enum\\MF\\CHILD0001" /* the secondary channel */
#define SCSI_KEY_NAME "SCSI"                /* below ENUM_KEY: the disks found */

/* The device classes, and the class of hard-disk controllers: a device's
 * "Driver" value names a key below CLASS_BRANCH. */
#define CLASS_BRANCH "System\\CurrentControlSet\\Services\\Class"
#define HDC_CLASS_NAME "hdc"
#define HDC_CLASS_KEY CLASS_BRANCH "\\" HDC_CLASS_NAME

/* Below the system folder: the port drivers. */
#define IOSUBSYS_FOLDER "iosubsys"
/* Below the Windows folder: the INF files Windows set devices up from,
 * the OEM INFs it copied there, and what a PC's maker left of a driver
 * that came installed. */
#define INF_FOLDER "inf"
#define OTHER_INF_FOLDER "inf\\other"
#define CABS_FOLDER "options\\cabs"

#endif /* IDE_LAYOUT_H */
