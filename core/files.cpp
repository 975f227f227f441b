/*
 * files.cpp - deleting, overwriting and testing files, whatever their
 * attributes.
 *
 * The attribute is looked at only where it matters: after a refused write,
 * and on a copy just made, which carries its source's attributes.
 */
#include "files.h"

#define COMPARE_CHUNK 512

int ClearReadOnly(const char *path)
{
    DWORD attributes = GetFileAttributesA(path);

    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !(attributes & FILE_ATTRIBUTE_READONLY))
        return 0;
    return SetFileAttributesA(path, attributes & ~(DWORD)FILE_ATTRIBUTE_READONLY) != FALSE;
}

int DeleteFileAnyway(const char *path)
{
    if (DeleteFileA(path))
        return 1;
    return ClearReadOnly(path) && DeleteFileA(path);
}

int CopyFileOver(const char *source, const char *destination)
{
    if (!CopyFileA(source, destination, FALSE) &&
        !(ClearReadOnly(destination) && CopyFileA(source, destination, FALSE)))
        return 0;
    ClearReadOnly(destination);
    return 1;
}

/* Not OpenFile: it refuses a path of 128 characters or more, and a driver
 * disk copied into a deep folder would seem to lack its files. */
int FileExists(const char *path)
{
    DWORD attributes = GetFileAttributesA(path);

    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

static HANDLE OpenToRead(const char *path)
{
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       NULL);
}

/* Read up to size bytes; the count read, or -1 when the read failed. */
static int ReadChunk(HANDLE file, char *buffer, int size)
{
    DWORD got = 0;

    if (!ReadFile(file, buffer, (DWORD)size, &got, NULL))
        return -1;
    return (int)got;
}

static int SameChunks(HANDLE a, HANDLE b)
{
    char bytesA[COMPARE_CHUNK], bytesB[COMPARE_CHUNK];
    int gotA, gotB, i;

    do {
        gotA = ReadChunk(a, bytesA, sizeof bytesA);
        gotB = ReadChunk(b, bytesB, sizeof bytesB);
        if (gotA < 0 || gotA != gotB)
            return 0;
        for (i = 0; i < gotA; i++)
            if (bytesA[i] != bytesB[i])
                return 0;
    } while (gotA > 0);
    return 1;
}

int SameFileBytes(const char *a, const char *b)
{
    HANDLE fileA = OpenToRead(a), fileB;
    int same;

    if (fileA == INVALID_HANDLE_VALUE)
        return 0;
    fileB = OpenToRead(b);
    if (fileB == INVALID_HANDLE_VALUE) {
        CloseHandle(fileA);
        return 0;
    }
    same = SameChunks(fileA, fileB);
    CloseHandle(fileB);
    CloseHandle(fileA);
    return same;
}
