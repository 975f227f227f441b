/*
 * variant.h - the driver variants, one row each: everything that differs
 * between the K6407, the K6417 and the K6417's KQ Neo edition, apart from
 * the texts the installer adds to the class INF (setup/inftexts.cpp keeps
 * one record per row).
 */
#ifndef IDE_VARIANT_H
#define IDE_VARIANT_H

#include "chips.h"
#include "state.h"

struct VariantRow {
    DriverVariant Variant;
    const char *Name;                   /* the value of the D switch */
    const char *SetupTitle;             /* the installer's confirmation box */
    const char *RemoveTitle;            /* the remover's */
    const char *NotFoundMessage;        /* no controller found */
    const char *NothingToRemoveMessage; /* another maker's port driver installed */
    const char *DriverFile;             /* the miniport driver on the driver disk */
    const char *VendorInf;              /* the vendor INF on the driver disk */
    int OwnDriverFile;                  /* the remover deletes DriverFile rather than the
                                           probed chip's driver file */
    const char *ProductParent;          /* the product key below HKEY_LOCAL_MACHINE, */
    const char *ProductKey;             /* NULL when the variant has none */
    ChipIndex Chip;                     /* the controller the driver is for */
};

/* The row whose Name equals name (compared case-sensitively); NULL when none. */
const VariantRow *VariantNamed(const char *name);

/* The row of a variant. The command line gives only the three values; any
 * other takes the last row, as the variant texts always have. */
const VariantRow *VariantRowOf(DriverVariant variant);

/* The row of the variant the command line chose (ProgramState.Variant). */
const VariantRow *CurrentVariant(void);

#endif /* IDE_VARIANT_H */
