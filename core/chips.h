/*
 * chips.h - the controllers: how the probe knows their boards, how Windows
 * names their devices, and their driver files. Every program, test and
 * tool names them from here.
 *
 * The controllers are not found by their own PCI IDs: each board carries a
 * marker device of the same maker at function 0 of a device on bus 0, and
 * the marker tells which controller the board has. The controller's own
 * device ID is how Windows names its device keys.
 */
#ifndef IDE_CHIPS_H
#define IDE_CHIPS_H

#include "state.h"

/* The maker's PCI vendor ID, and the configuration dword (device ID in the
 * high half, vendor ID in the low) of each board's marker device. */
#define CHIP_VENDOR_ID 0x1E6Bu
#define MARKER_K6407 0x3C811E6Bu
#define MARKER_K6417 0x3C911E6Bu

/* The vendor part of a device key's name, "VEN_1E6B&DEV_", which the
 * chip's device ID follows. */
#define CHIP_DEVICE_PREFIX "VEN_1E6B&DEV_"

/* The miniport drivers, as the programs spell them. The KQ Neo edition is
 * a K6417 with a driver file of its own. */
#define K6407_DRIVER_FILE "k6407.mpd"
#define K6417_DRIVER_FILE "k6417.mpd"
#define KQNEO_DRIVER_FILE "kqide.mpd"
/* The IDE vendor-supplied driver, which every variant installs beside its
 * miniport driver. */
#define IDE_VXD_NAME "idevsd.vxd"

/* Indexed by ChipIndex (CHIP_K6407, CHIP_K6417): the controller's device ID
 * as Windows writes it in key names, and its driver file. */
#define CHIP_TEXT_SIZE 32
extern const char ChipDeviceIds[2][CHIP_TEXT_SIZE];
extern const char ChipDriverFiles[2][CHIP_TEXT_SIZE];

/* 1 when name (any letter case) is one of this system's port drivers. */
int IsOwnPortDriver(const char *name);

#endif /* IDE_CHIPS_H */
