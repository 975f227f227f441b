/*
 * fit.cpp - the driver named on the command line must be the one for the
 * controller in this PC.
 *
 * The removal of the earlier driver goes by the probed controller, the
 * copy by the driver named: installing the K6407's driver on a K6417 board
 * (one digit off) would delete the working driver and put in one that
 * binds to no device here. A PC without either controller may take any
 * driver: it is installed before the card is fitted.
 */
#include "setup.h"
#include "probe.h"
#include "variant.h"

#define MISMATCH_MESSAGE "The driver does not match the IDE controller! Setup fail! "

int CheckDriverFitsController(void)
{
    ChipIndex chip = ProbeController();

    if (chip == CHIP_NONE || chip == CurrentVariant()->Chip)
        return 1;
    ShowError(MISMATCH_MESSAGE, SETUP_ERROR_CAPTION);
    return 0;
}
