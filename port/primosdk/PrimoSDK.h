// The recording SDK's functions as this system calls them. The stand-in
// PRIMOSDK.dll beside the program implements them; the program imports them
// by name. Every function answers 0 for success unless its comment says
// otherwise.
#pragma once
#include <windows.h>

#ifdef PRIMOSDK_BUILD
// extern "C" keeps the exported names undecorated, which importing by name depends on.
// PRIMOSDK_BUILD must be defined just where the library itself is built; elsewhere the same
// declarations turn into imports.
#define PRIMOSDK_API extern "C" __declspec(dllexport)
#else
#define PRIMOSDK_API extern "C" __declspec(dllimport)
#endif

// Answers of the init calls that mean success.
const DWORD PRIMOSDK_OK_INIT = 1025;
// Success of an init call is one of these two values, not 0, so a plain test for a nonzero answer
// would take a good start for a failure.
const DWORD PRIMOSDK_OK_INIT_OLD = 1028;
// PrimoSDK_RunningStatus: the operation still runs.
const DWORD PRIMOSDK_RUNNING = 10;

// No calling convention is written, so the compiler's default applies; a callback and the library
// must be built with the same one.
typedef void (*PRIMOSDK_DEVICESTATE)(DWORD event, DWORD unit);

PRIMOSDK_API DWORD PrimoSDK_Trace(DWORD on);
PRIMOSDK_API DWORD PrimoSDK_InitStreamFileSystem(DWORD* release, DWORD level);
PRIMOSDK_API DWORD PrimoSDK_Init(DWORD* release);
PRIMOSDK_API DWORD PrimoSDK_RegisterDeviceState(PRIMOSDK_DEVICESTATE callback);
// The handle comes back through the pointer. The calls below take it by value, and it is given
// back with PrimoSDK_ReleaseHandle.
PRIMOSDK_API DWORD PrimoSDK_GetHandle(DWORD* handle);
PRIMOSDK_API DWORD PrimoSDK_ReleaseHandle(DWORD handle);
PRIMOSDK_API DWORD PrimoSDK_End();
// description: 68 bytes.
PRIMOSDK_API DWORD PrimoSDK_UnitInfo(DWORD handle, DWORD* unit, DWORD* unitType, BYTE* description, DWORD* reserved);
PRIMOSDK_API DWORD PrimoSDK_UnitReady(DWORD handle, DWORD* unit);
PRIMOSDK_API DWORD PrimoSDK_DiscInfoEx(DWORD handle, DWORD* unit, DWORD flags, DWORD* mediumType, DWORD* format,
                                       DWORD* erasable, DWORD* sessions, DWORD* used, DWORD* free);
PRIMOSDK_API DWORD PrimoSDK_DiscInfo2(DWORD handle, DWORD* unit, DWORD* mediumType, DWORD* mediumId, DWORD* protect,
                                      DWORD* mediumKind, DWORD* reserved);
PRIMOSDK_API DWORD PrimoSDK_DiscInfo(DWORD handle, DWORD* unit, DWORD* mediumType, DWORD* format, DWORD* erasable,
                                     DWORD* sessions, DWORD* used, DWORD* free);
PRIMOSDK_API DWORD PrimoSDK_UnitVxBlock(DWORD handle, DWORD* unit, DWORD action, const char* owner);
PRIMOSDK_API DWORD PrimoSDK_UnitAIN(DWORD handle, DWORD* unit, DWORD action);
PRIMOSDK_API DWORD PrimoSDK_UnitLock(DWORD handle, DWORD* unit, DWORD action);
// units: addresses ended by 0xFFFFFFFF.
PRIMOSDK_API DWORD PrimoSDK_NewImage(DWORD handle, DWORD* units, const char* label, DWORD session, DWORD flags,
                                     DWORD swap, const char* workPath);
// The signature differs from PrimoSDK_NewImage just in the label's type; workPath stays a narrow
// string. PrimoSDK_NewImage's units is a list, so a single recorder needs two elements: its
// address and 0xFFFFFFFF.
PRIMOSDK_API DWORD PrimoSDK_NewImageWCS(DWORD handle, DWORD* units, const wchar_t* label, DWORD session, DWORD flags,
                                        DWORD swap, const char* workPath);
PRIMOSDK_API DWORD PrimoSDK_AddFolder(DWORD handle, const char* folder);
// The path inside the image comes first and the source second. Both are plain strings, so swapped
// arguments still compile.
PRIMOSDK_API DWORD PrimoSDK_AddFile(DWORD handle, const char* imagePath, const char* sourcePath);
PRIMOSDK_API DWORD PrimoSDK_WriteImage(DWORD handle, DWORD flags, DWORD speed, DWORD* size);
PRIMOSDK_API DWORD PrimoSDK_VerifyImage(DWORD handle, DWORD speed);
// PRIMOSDK_RUNNING is a nonzero answer that is no error: a waiting loop has to test for it before
// it treats nonzero as failure.
PRIMOSDK_API DWORD PrimoSDK_RunningStatus(DWORD handle, DWORD action, DWORD* current, DWORD* total);
PRIMOSDK_API DWORD PrimoSDK_UnitStatus(DWORD handle, DWORD* unit, DWORD* command, DWORD* sense, DWORD* asc,
                                       DWORD* ascq);
PRIMOSDK_API DWORD PrimoSDK_CloseImage(DWORD handle);
PRIMOSDK_API DWORD PrimoSDK_EraseMedium(DWORD handle, DWORD* unit, DWORD mode);
PRIMOSDK_API DWORD PrimoSDK_MoveMedium(DWORD handle, DWORD* unit, DWORD action);
PRIMOSDK_API DWORD PrimoSDK_GetDiscSpeedList(DWORD handle, DWORD* unit, DWORD max, DWORD* count, DWORD* speeds);
