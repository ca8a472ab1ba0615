// fileholder PATH READY-EVENT RELEASE-EVENT: opens PATH without sharing,
// sets the ready event and keeps the file open until the release event is set.
#include <windows.h>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    HANDLE hFile = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return 3;
    HANDLE hReady = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    HANDLE hRelease = OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
    if (hReady == NULL || hRelease == NULL)
        return 4;
    SetEvent(hReady);
    // Never for ever: a test that died leaves no file held behind it.
    WaitForSingleObject(hRelease, 120000);
    CloseHandle(hFile);
    return 0;
}
