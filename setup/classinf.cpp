/*
 * classinf.cpp - the class INF patch and its commit.
 *
 * The patch copies the class INF line by line into the work file. Lines
 * are read 254 characters at a time, so a longer line arrives in pieces
 * and each piece is judged as a line of its own; every line that reaches
 * the work file is written exactly as it was read. A line is judged by its
 * first token, compared ignoring case.
 *
 * Three modes: copy mode, the start; section mode, from the first
 * [ORV_HDC] header to the section's first line without a token, where the
 * driver's sections go in; and the line after a held-back model line of
 * this driver, which tells an earlier installation of it (the model line
 * followed directly by the primary channel's line) from a model line of
 * its own (dropped: the driver's lines replace it).
 *
 * An earlier installation ends the patch. When its driver files are in
 * iosubsys as the driver disk has them, there is nothing to do and the
 * installer stops; when they are not (a power cut or a restart came
 * before they were copied), the installation goes on with the class INF
 * as it is.
 */
#include "classinf.h"
#include "files.h"
#include "folders.h"
#include "hdcinf.h"
#include "infswap.h"
#include "inftexts.h"
#include "layout.h"
#include "setup.h"
#include "text.h"
#include "variant.h"

#define CONTROL_FLAGS_HEADER "[ControlFlags]"
#define STRINGS_HEADER "[Strings]"

enum PatchMode { COPY_MODE, SECTION_MODE, AFTER_MODEL_LINE, INSTALLED_BEFORE };

struct ClassInfPatch {
    TextFile ClassInf;              /* read */
    TextFile WorkFile;              /* written */
    const DriverInfTexts *Texts;    /* of the current variant */
    int Inserted;                   /* WriteDriverSections has run */
    int VendorInfRead;              /* ... and read the vendor INF */
    char HeldLine[INF_LINE_SIZE];   /* the model line, held back */
    int OwnPatch;                   /* the earlier installation is this variant's */
};

static void InsertDriverSections(ClassInfPatch *p)
{
    p->VendorInfRead = WriteDriverSections(&p->WorkFile);
    p->Inserted = 1;
}

/* 1 when the file of that name in iosubsys is the driver disk's own. */
static int InIosubsysAsOnDisk(const char *name)
{
    char onDisk[MAX_PATH], installed[MAX_PATH];

    return FolderPath(onDisk, sizeof onDisk, CURRENT_FOLDER, NULL, name) &&
           FolderPath(installed, sizeof installed, SYSTEM_FOLDER, IOSUBSYS_FOLDER, name) &&
           SameFileBytes(onDisk, installed);
}

/*
 * The driver is in the class INF already: installing it again would add
 * its lines twice. With both its files in place, nothing has been changed
 * but the work file, and nothing is left to do. Otherwise the earlier
 * installation was cut short after its commit; PATCH_IN_PLACE lets the
 * installer finish it. Only its own: the K6417 and its KQ Neo edition
 * share the PCI model line, and finishing the other's installation with
 * this driver's file would leave the class INF naming a driver file that
 * is not there.
 */
static int SettleEarlierInstallation(int ownPatch)
{
    const VariantRow *variant = CurrentVariant();

    if (!ownPatch || (InIosubsysAsOnDisk(variant->DriverFile) && InIosubsysAsOnDisk(IDE_VXD_NAME))) {
        ShowError(ALREADY_INSTALLED_MESSAGE, SETUP_ERROR_CAPTION);
        ExitProcess(0);
    }
    return PATCH_IN_PLACE;
}

/* Copy mode: write the line; after a [ControlFlags] or [Strings] header
 * add the driver's lines; the first [ORV_HDC] leads into section mode. */
static PatchMode JudgeInCopyMode(ClassInfPatch *p, const char *line)
{
    TextWrite(&p->WorkFile, line);
    if (FirstTokenIs(line, MODELS_SECTION))
        return p->Inserted ? COPY_MODE : SECTION_MODE;
    if (FirstTokenIs(line, CONTROL_FLAGS_HEADER))
        TextWrite(&p->WorkFile, p->Texts->ControlFlagsText);
    else if (FirstTokenIs(line, STRINGS_HEADER))
        TextWrite(&p->WorkFile, p->Texts->StringsText);
    return COPY_MODE;
}

/* Section mode: headers are ordinary lines here. The first line without a
 * token takes the driver's sections in its place (the driver's model lines
 * end with an empty line of their own); a model line of the driver is held
 * back until the next line shows what it is. */
static PatchMode JudgeInSection(ClassInfPatch *p, const char *line, int kind)
{
    if (kind == INF_SECTION_END) {
        InsertDriverSections(p);
        return COPY_MODE;
    }
    if (FirstTokenIs(line, p->Texts->ModelKey)) {
        CopyText(p->HeldLine, sizeof p->HeldLine, line);
        return AFTER_MODEL_LINE;
    }
    TextWrite(&p->WorkFile, line);
    return SECTION_MODE;
}

/* The line after the held model line; the model line is dropped unless
 * the class INF ends here (see PatchClassInf). */
static PatchMode JudgeAfterModelLine(ClassInfPatch *p, const char *line, int kind)
{
    if (kind == INF_SECTION_END) {
        InsertDriverSections(p);
        TextWrite(&p->WorkFile, line);
        return COPY_MODE;
    }
    if (FirstTokenIs(line, p->Texts->PrimaryKey)) {
        p->OwnPatch = lstrcmpA(line, p->Texts->PrimaryModelLine) == 0;
        return INSTALLED_BEFORE;
    }
    TextWrite(&p->WorkFile, line);
    return SECTION_MODE;
}

static PatchMode JudgeLine(ClassInfPatch *p, PatchMode mode, const char *line, int kind)
{
    if (mode == SECTION_MODE)
        return JudgeInSection(p, line, kind);
    if (mode == AFTER_MODEL_LINE)
        return JudgeAfterModelLine(p, line, kind);
    return JudgeInCopyMode(p, line);
}

int PatchClassInf(void)
{
    ClassInfPatch p;
    char classInf[MAX_PATH], workFile[MAX_PATH], line[INF_LINE_SIZE];
    PatchMode mode = COPY_MODE;
    int kind, written, read;

    ZeroBytes(&p, sizeof p);
    p.Texts = InfTextsFor(ProgramState.Variant);
    if (!ClassInfPath(classInf, CLASS_INF_NAME) || !ClassInfPath(workFile, WORK_FILE_NAME))
        return 0;
    if (!TextOpenRead(&p.ClassInf, classInf))
        return 0;
    /* The work file is emptied and written anew, read-only or not. */
    if (!TextOpenWrite(&p.WorkFile, workFile) &&
        !(ClearReadOnly(workFile) && TextOpenWrite(&p.WorkFile, workFile))) {
        TextClose(&p.ClassInf);
        return 0;
    }

    while (mode != INSTALLED_BEFORE && (kind = ReadSectionLine(&p.ClassInf, line)) != INF_END)
        mode = JudgeLine(&p, mode, line, kind);
    if (mode == AFTER_MODEL_LINE)
        TextWrite(&p.WorkFile, p.HeldLine);

    written = TextClose(&p.WorkFile);
    read = TextClose(&p.ClassInf);
    if (mode == INSTALLED_BEFORE)
        return SettleEarlierInstallation(p.OwnPatch);
    /* Only a complete work file with the driver's sections, taken from a
     * vendor INF that was there, may replace the class INF. */
    return p.Inserted && p.VendorInfRead && written && read ? PATCH_INSERTED : PATCH_FAILED;
}

/*
 * The backup keeps the class INF from before any driver: a class INF that
 * holds a driver's patch already (another variant installed before) is
 * not backed up again, or the remover would put back a patched one.
 */
int CommitClassInf(void)
{
    char classInf[MAX_PATH], workFile[MAX_PATH];

    if (!ClassInfPath(classInf, CLASS_INF_NAME) || !ClassInfPath(workFile, WORK_FILE_NAME))
        return 0;
    /* Without a backup the class INF as it was would be lost. */
    switch (HoldsDriverPatch(classInf)) {
    case 0:
        if (!BackUpClassInf())
            return 0;
        break;
    case -1:
        return 0;
    }
    if (!ReplaceClassInf(workFile))
        return 0;
    DeleteFileAnyway(workFile);
    return 1;
}
