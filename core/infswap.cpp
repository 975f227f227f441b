/*
 * infswap.cpp - replacing the class INF and its backup through a complete
 * copy beside them.
 */
#include "infswap.h"
#include "files.h"
#include "hdcinf.h"

/* The paths of the files a replacement works with. */
struct SwapPaths {
    char ClassInf[MAX_PATH];
    char Copy[MAX_PATH];
    char Ready[MAX_PATH];
    char Outgoing[MAX_PATH];
};

static int FindSwapPaths(SwapPaths *p)
{
    return ClassInfPath(p->ClassInf, CLASS_INF_NAME) && ClassInfPath(p->Copy, COPY_FILE_NAME) &&
           ClassInfPath(p->Ready, READY_FILE_NAME) && ClassInfPath(p->Outgoing, OUTGOING_FILE_NAME);
}

static void DeleteIfThere(const char *path)
{
    if (FileExists(path))
        DeleteFileAnyway(path);
}

/* The ready copy's two renames; 0 when one failed. */
static int RenameReadyCopy(const SwapPaths *p)
{
    if (FileExists(p->ClassInf)) {
        DeleteIfThere(p->Outgoing);
        if (!MoveFileA(p->ClassInf, p->Outgoing))
            return 0;
    }
    if (MoveFileA(p->Ready, p->ClassInf))
        return 1;
    MoveFileA(p->Outgoing, p->ClassInf);
    return 0;
}

/*
 * The ready copy takes the class INF's name. A rename does not overwrite,
 * so the class INF is renamed out of the way first (unless a cut between
 * the two renames left it there already); when the ready copy can't
 * follow, it goes back. A replacement that fails with the old class INF in
 * place leaves nothing behind; only without one does the ready copy stay,
 * for the next run.
 */
static int PutReadyCopyInPlace(const SwapPaths *p)
{
    if (!RenameReadyCopy(p)) {
        if (FileExists(p->ClassInf))
            DeleteIfThere(p->Ready);
        return 0;
    }
    DeleteIfThere(p->Outgoing);
    return 1;
}

int FinishClassInfReplacement(void)
{
    SwapPaths p;

    if (!FindSwapPaths(&p))
        return 1;
    DeleteIfThere(p.Copy);
    if (FileExists(p.Ready))
        return PutReadyCopyInPlace(&p);
    /* Without a ready copy the class INF is in place: the outgoing one is
     * what was left when the power went before its delete. */
    if (FileExists(p.Outgoing) && FileExists(p.ClassInf))
        DeleteFileAnyway(p.Outgoing);
    return 1;
}

int ReplaceClassInf(const char *source)
{
    SwapPaths p;

    if (!FindSwapPaths(&p) || !CopyFileOver(source, p.Copy))
        return 0;
    /* From here on the new class INF is whole on disk. */
    if (!MoveFileA(p.Copy, p.Ready)) {
        DeleteIfThere(p.Copy);
        return 0;
    }
    return PutReadyCopyInPlace(&p);
}

/* The backup needs no ready copy: while it is written the class INF is
 * still the one being backed up, and a cut leaves nothing that a new
 * backup would not put right. */
int BackUpClassInf(void)
{
    SwapPaths p;
    char backup[MAX_PATH];

    if (!FindSwapPaths(&p) || !ClassInfPath(backup, BACKUP_NAME) || !CopyFileOver(p.ClassInf, p.Copy))
        return 0;
    if ((FileExists(backup) && !DeleteFileAnyway(backup)) || !MoveFileA(p.Copy, backup)) {
        DeleteIfThere(p.Copy);
        return 0;
    }
    return 1;
}
