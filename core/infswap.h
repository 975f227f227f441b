/*
 * infswap.h - putting a new class INF (or a new backup of it) in place so
 * that a power cut at any moment leaves a class INF that is whole, or one
 * that the next run of either program makes whole.
 *
 * An overwrite can be cut short halfway, and Windows would then set up the
 * disk controllers from half a class INF. So the new text is first written
 * whole beside the class INF under a name of its own (COPY_FILE_NAME), then
 * renamed to the name that says it is complete (READY_FILE_NAME). Then the
 * class INF is renamed out of the way (OUTGOING_FILE_NAME), the ready copy
 * takes its name, and the old one is deleted. A rename or a delete happens
 * wholly or not at all, so the only states a cut can leave that need
 * finishing hold a ready copy, and every run finishes them first. A rename
 * that fails puts the old class INF back.
 */
#ifndef IDE_INFSWAP_H
#define IDE_INFSWAP_H

/*
 * Finish a replacement of the class INF that a power cut interrupted: a
 * ready copy takes the class INF's place; a copy left half written and an
 * old class INF left over are deleted. 1 when nothing is left to finish.
 */
int FinishClassInfReplacement(void);

/*
 * Put a copy of the file at source in the class INF's place. 1 when the
 * class INF holds source's bytes; 0 when a step failed, and then the class
 * INF is the old one (or, should putting it back fail too, the ready copy
 * is left for the next run to put in place). A file a failed step could
 * not delete stays for the next run as well.
 */
int ReplaceClassInf(const char *source);

/*
 * Keep a copy of the class INF as its backup, replacing an earlier backup.
 * 1 when done; 0 when a step failed (the backup is then the earlier one,
 * or none).
 */
int BackUpClassInf(void);

#endif /* IDE_INFSWAP_H */
