/*
 * classinf.h - the patch of Windows' class INF for hard-disk controllers,
 * mshdc.inf in the Windows folder's inf: the driver's model lines and
 * sections go into a work file beside it, mshdc.1, which then takes the
 * class INF's place, the old class INF being kept as mshdc.ing.
 */
#ifndef IDE_CLASSINF_H
#define IDE_CLASSINF_H

#include "state.h"

#define ALREADY_INSTALLED_MESSAGE "Driver already has been installed! Setup fail! "

/* What PatchClassInf did. */
#define PATCH_FAILED 0   /* nothing to commit: the class INF stays as it is */
#define PATCH_INSERTED 1 /* the work file holds the patched class INF */
#define PATCH_IN_PLACE 2 /* the class INF holds the driver already, but its
                            files are not in iosubsys as on the driver disk */

/*
 * Copy the class INF into the work file, adding the current variant's
 * model lines and sections in its [ORV_HDC] section and its lines after
 * each [ControlFlags] and [Strings] header. Returns PATCH_INSERTED only
 * when the driver's sections went in, the vendor INF was read and the
 * whole work file was written and closed without error; PATCH_FAILED
 * otherwise (a class INF that cannot be opened or read to its end, a work
 * file that cannot be created or written), and then the work file must not
 * be committed.
 *
 * When the class INF already holds the driver: with the driver file and
 * idevsd.vxd in iosubsys byte for byte as on the driver disk, or when the
 * patch is the other edition's of the same chip, it does not return: it
 * shows the already-installed message and ends the process with exit
 * code 0. Otherwise it returns PATCH_IN_PLACE, for the installation to be
 * finished.
 */
int PatchClassInf(void);

/*
 * Keep the class INF as the backup (unless it holds a driver's patch
 * already), put the work file in its place and delete the work file. Each
 * step runs only when the one before it succeeded, so the class INF is
 * replaced only once a backup of the original exists, and never left
 * half written (infswap.h). Returns 1 when the class INF was replaced.
 */
int CommitClassInf(void);

#endif /* IDE_CLASSINF_H */
