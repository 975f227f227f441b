/*
 * hdcinf.cpp - the class INF's files and the INF reader.
 */
#include "hdcinf.h"
#include "files.h"
#include "folders.h"
#include "text.h"

int ClassInfPath(char *path, const char *name)
{
    return FolderPath(path, MAX_PATH, WINDOWS_FOLDER, NULL, name);
}

int ReadSectionLine(TextFile *f, char *line)
{
    if (!TextReadLine(f, line, INF_LINE_SIZE))
        return INF_END;
    return HasToken(line) ? INF_SECTION_LINE : INF_SECTION_END;
}

int FindSection(TextFile *f, const char *header, char *line)
{
    while (TextReadLine(f, line, INF_LINE_SIZE))
        if (FirstTokenIs(line, header))
            return 1;
    return 0;
}

/* Only the first models section counts, and only its lines before the
 * first one without a token. A read that fails before the answer leaves
 * it open: a file cut short by it must not pass for one without the
 * patch. */
int HoldsDriverPatch(const char *path)
{
    char line[INF_LINE_SIZE];
    TextFile f;
    int found = 0, whole;

    if (!TextOpenRead(&f, path))
        return FileExists(path) ? -1 : 0;
    if (FindSection(&f, MODELS_SECTION, line))
        while (!found && ReadSectionLine(&f, line) == INF_SECTION_LINE)
            found = FirstTokenIs(line, PRIMARY_MODEL_KEY);
    whole = TextClose(&f);
    return found ? 1 : whole ? 0 : -1;
}
