// Messages the engine's workers send to the window that follows a run.
#pragma once
#include <windows.h>

#define WM_ENGINE_STATUSTEXT (WM_USER + 201)   // item type; a GlobalAlloc text the receiver frees
#define WM_ENGINE_VERIFYDONE (WM_USER + 202)
#define WM_ENGINE_PROGRESS (WM_USER + 203)
#define WM_ENGINE_NOTIFY (WM_USER + 204)       // status code 0 to 30 with its parameter
#define WM_QUICKRESTORE_DONE (WM_USER + 206)
