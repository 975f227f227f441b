/*
 * files.h - deleting, overwriting and testing files, whatever their
 * attributes.
 *
 * A driver disk on CD, or a write-protected floppy's file, is read-only,
 * and CopyFileA gives the copy the source's attributes: the programs would
 * leave read-only files behind that no later delete or copy can replace.
 * So a delete or an overwrite that is refused is tried again once the
 * file's read-only attribute is cleared, and every file the programs copy
 * into place is left writable.
 */
#ifndef IDE_FILES_H
#define IDE_FILES_H

#include "platform.h"

/* Clear the read-only attribute of the file at path. 1 when it had one
 * and it is cleared, so that a refused write may be tried again. */
int ClearReadOnly(const char *path);

/* Delete the file at path even when it is read-only; 1 when it is gone. */
int DeleteFileAnyway(const char *path);

/* Copy source over destination even when the destination is read-only,
 * and leave the copy writable; 1 when copied. */
int CopyFileOver(const char *source, const char *destination);

/* 1 when the file at path exists (a folder does not count). */
int FileExists(const char *path);

/* 1 when both files can be read and hold the same bytes. */
int SameFileBytes(const char *a, const char *b);

#endif /* IDE_FILES_H */
