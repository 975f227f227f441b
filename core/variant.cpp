/*
 * variant.cpp - the driver variants.
 */
#include "variant.h"

#define VARIANT_COUNT 3

static const VariantRow Variants[VARIANT_COUNT] = {
    {K6407, "K6407", "Orv IDE Driver Setup", "Orv IDE Driver Uninstall!",
     "Orv IDE controller not found!", "There is no ORV IDE driver to remove!", K6407_DRIVER_FILE,
     "orvhdd.inf", 0, NULL, NULL, CHIP_K6407},
    {K6417, "K6417", "Orv IDE Driver Setup", "Orv IDE Driver Uninstall!",
     "Orv IDE controller not found!", "There is no ORV IDE driver to remove!", K6417_DRIVER_FILE,
     "orvhdd.inf", 0, "SOFTWARE\\ORV", "K6417", CHIP_K6417},
    {KQNEO, "KQNEO", "KQ Neo IDE Driver Setup", "KQ Neo IDE Driver Uninstall!",
     "KQ Neo IDE controller not found!", "There is no KQ Neo IDE driver to remove!", KQNEO_DRIVER_FILE,
     "kqhdd.inf", 1, "SOFTWARE", "KQNEO", CHIP_K6417},
};

const VariantRow *VariantNamed(const char *name)
{
    int i;

    for (i = 0; i < VARIANT_COUNT; i++)
        if (lstrcmpA(name, Variants[i].Name) == 0)
            return &Variants[i];
    return NULL;
}

const VariantRow *VariantRowOf(DriverVariant variant)
{
    int i;

    for (i = 0; i < VARIANT_COUNT - 1; i++)
        if (Variants[i].Variant == variant)
            return &Variants[i];
    return &Variants[VARIANT_COUNT - 1];
}

const VariantRow *CurrentVariant(void)
{
    return VariantRowOf(ProgramState.Variant);
}
