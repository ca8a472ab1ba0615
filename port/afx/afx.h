// Core of the class-library stand-in: strings, objects and run-time classes,
// exceptions, files, serialisation, time, module state and the prompt seam.
#pragma once

#include <windows.h>
#include <tchar.h>
#include <stddef.h>

#ifndef AFXAPI
#define AFXAPI __stdcall
#endif
#ifndef AFX_INLINE
#define AFX_INLINE inline
#endif


#include "afxstr.h"
#include "afxobj.h"
#include "afxexcept.h"
#include "afxfile.h"
#include "afxarchive.h"
#include "afxtime.h"
#include "afxstate.h"
#include "afxprompt.h"
#include "afxcoll.h"
