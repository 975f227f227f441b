/*
 * hdcinf.h - Windows' class INF for hard-disk controllers, mshdc.inf in the
 * Windows folder's inf, as both programs see it: its files, the section of
 * the maker's models and the driver's line in it; and the INF reader both
 * programs use for it and for the vendor INF.
 *
 * The installer and the remover tell an installed driver apart in two
 * ways, on purpose. The installer stops only on its own earlier patch, the
 * driver's PCI model line directly followed by the primary channel's line:
 * the PCI model line alone is the maker's own entry, which it replaces. The
 * remover asks only whether the patch is in place, and the primary
 * channel's line stands in the models section only when the installer
 * wrote it there, so that line anywhere before the section's end is enough.
 */
#ifndef IDE_HDCINF_H
#define IDE_HDCINF_H

#include "layout.h"
#include "textfile.h"

/* The class INF, the installer's work file and its backup of the class
 * INF, below the Windows folder. */
#define CLASS_INF_FILE "mshdc.inf"
#define CLASS_INF_NAME INF_FOLDER "\\" CLASS_INF_FILE
#define WORK_FILE_NAME INF_FOLDER "\\mshdc.1"
#define BACKUP_NAME INF_FOLDER "\\mshdc.ing"
/* The files a replacement of the class INF or of its backup goes through
 * (infswap.h): a copy being written, a complete copy waiting to take the
 * class INF's place, and the class INF on its way out. Names of their own,
 * used for nothing else, so that a PC holding one of them can only be a PC
 * on which such a replacement was cut short. */
#define COPY_FILE_NAME INF_FOLDER "\\mshdc.~in"
#define READY_FILE_NAME INF_FOLDER "\\mshdc.in!"
#define OUTGOING_FILE_NAME INF_FOLDER "\\mshdc.in~"

/* The section that holds the maker's model lines. */
#define MODELS_SECTION "[ORV_HDC]"
/* The first token of the driver's line for the primary channel, the same
 * in every variant. */
#define PRIMARY_MODEL_KEY "%MF\\MASTERPRIMARY.DeviecDesc%"

/* The Windows folder joined with name (one of the three above) in path, of
 * MAX_PATH characters. 0 (path empty) when it does not fit. */
int ClassInfPath(char *path, const char *name);

/*
 * 1 when the file at path (a class INF or its backup) holds the driver's
 * patch: the primary channel's model line in its first [ORV_HDC] section,
 * before the section's first line without a token. 0 when it does not, or
 * is not there. -1 when it is there but can't be read far enough to tell.
 */
int HoldsDriverPatch(const char *path);

/* INF lines are read 254 characters at a time, the newline kept: a longer
 * line comes in pieces, each a line of its own. */
#define INF_LINE_SIZE 255

/* What ReadSectionLine read. */
#define INF_END 0          /* the end of the file; line is empty */
#define INF_SECTION_LINE 1 /* a line with a token: the section goes on */
#define INF_SECTION_END 2  /* a line without a token, which ends a section */

/* Read the next line into line (INF_LINE_SIZE characters) and say what it is. */
int ReadSectionLine(TextFile *f, char *line);

/* Read on to the next line whose first token is header, ignoring case; 1
 * with it in line, 0 at the end of the file. */
int FindSection(TextFile *f, const char *header, char *line);

#endif /* IDE_HDCINF_H */
