// Stands in for the recording engine's installer in tests (never shipped).
// It writes where it ran and how it was shown to "ran.txt" beside itself and
// then does what "behaviour.txt" beside itself says: an exit code, or "crash".
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main()
{
    char own[MAX_PATH] = "";
    GetModuleFileNameA(NULL, own, MAX_PATH);
    if (char* slash = strrchr(own, '\\'))
        slash[1] = '\0';
    char cwd[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, cwd);
    STARTUPINFOA si;
    GetStartupInfoA(&si);

    char path[MAX_PATH * 2];
    snprintf(path, sizeof(path), "%sran.txt", own);
    if (FILE* f = fopen(path, "wb")) {
        fprintf(f, "%s\n%lu %u\n%s\n", cwd, si.dwFlags & STARTF_USESHOWWINDOW, si.wShowWindow,
                GetCommandLineA());
        fclose(f);
    }
    char behaviour[64] = "";
    snprintf(path, sizeof(path), "%sbehaviour.txt", own);
    if (FILE* f = fopen(path, "r")) {
        if (!fgets(behaviour, sizeof(behaviour), f))
            behaviour[0] = '\0';
        fclose(f);
    }
    if (strncmp(behaviour, "crash", 5) == 0) {
        volatile int* nowhere = NULL;
        *nowhere = 1;
    }
    return atoi(behaviour);
}
