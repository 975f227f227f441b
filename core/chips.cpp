/*
 * chips.cpp - the chip tables and the port drivers of this system.
 */
#include "chips.h"

const char ChipDeviceIds[2][CHIP_TEXT_SIZE] = {"6407", "6417"};
const char ChipDriverFiles[2][CHIP_TEXT_SIZE] = {K6407_DRIVER_FILE, K6417_DRIVER_FILE};

int IsOwnPortDriver(const char *name)
{
    return lstrcmpiA(name, K6407_DRIVER_FILE) == 0 || lstrcmpiA(name, K6417_DRIVER_FILE) == 0 ||
           lstrcmpiA(name, KQNEO_DRIVER_FILE) == 0;
}
