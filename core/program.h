/*
 * program.h - the frame both programs run in: the table of the programs'
 * forms, the entry point's work, and the start of both main sequences.
 */
#ifndef IDE_PROGRAM_H
#define IDE_PROGRAM_H

#include "state.h"
#include "variant.h"

struct InstalledDriverRecord;

/*
 * Where the shared core works differently for the installer and the
 * remover, the program's form says how; each program has one
 * (SetupForm in setup/, RemoveForm in remove/), and ProgramState.Form
 * points at the running program's.
 */
struct ProgramForm {
    RestartChoice (*Sequence)(void);    /* the main sequence */

    /* The command line (cmdline.h). */
    const char *MissingDriverCaption;   /* over "Driver Name Not Found! " */
    int ReadsPreload;                   /* the PRELOAD switch sets Preload */

    /* The variant's texts (SelectVariantTexts): the column of the variant
     * table that gives the title, and the one text more that the program
     * keeps, where. */
    const char *const VariantRow::*Title;
    const char *const VariantRow::*KeptText;
    char *KeptIn;
    int KeptSize;

    /* The installed-driver record (record.h): the size of the buffer that
     * "InfPath" is read into (at most 260); a check of the primary
     * channel's open driver key before that (the remover's port-driver
     * gate, which closes the key and ends the process when the installed
     * port driver is not one of this system's), or NULL; the caption of
     * the not-found message; and what the program deletes of a found
     * driver. */
    DWORD InfPathSize;
    void (*CheckPortDriver)(HKEY driverKey);
    const char *NotFoundCaption;
    void (*DeleteDriver)(const InstalledDriverRecord *record, ChipIndex chip);
};

/*
 * The entry point: note which program runs, take the command-line tail,
 * run its main sequence and restart Windows as it chose. Returns the exit
 * code, 0.
 */
int RunProgram(const ProgramForm *form, LPSTR tail);

/* Read the command line (a refused one ends the program with exit code 0)
 * and choose the variant's texts. */
void ReadCommandLine(void);

/* Ask the question under the variant's title; anything but Yes ends the
 * program with exit code 0, nothing changed. */
void ConfirmOrEnd(const char *question);

#endif /* IDE_PROGRAM_H */
