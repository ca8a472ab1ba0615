// The window layer: application and thread objects, windows and message maps,
// GDI wrappers, dialogs with data exchange, and the standard controls.
#pragma once
#include "afx.h"
#include <commctrl.h>
#include "afxthread.h"
#include "afxgdi.h"
#include "afxwnd.h"
#include "afxdialog.h"
#include "afxctrls.h"
#include "afxdisp.h"
