// Names that come from an archive, a self-extractor or a catalogue and are
// joined below a folder on this machine.
#pragma once
#include <windows.h>
#include <afx.h>

// TRUE when the name stays below the folder it is joined to and names an
// ordinary file there: relative (no drive, no root, no UNC prefix), no "." or
// ".." component, no control characters, no component that is a device name
// (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, also with an extension) or that
// ends in a dot or a blank. '/' and '\' both separate components; with
// bFolders FALSE the name must be a single component.
BOOL IsSafeRelativeName(const CString& name, BOOL bFolders = TRUE);
