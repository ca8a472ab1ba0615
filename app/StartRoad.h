// Which dialog a start of the program runs, decided from the argument text
// (the command line after the program path) before any window exists.
#pragma once
#include <afx.h>

enum class StartRoad
{
    MainDialog,      // no argument, or the program's own path
    Restore,         // an existing archive (file) or backup folder
    MonitorScript,   // an existing run script: the Backup Monitor in script mode
    MonitorSwitches, // anything else: the Backup Monitor in switch mode
};

struct StartChoice
{
    StartRoad road;
    CString path;  // the unquoted path for Restore and MonitorScript
};

// ownPath is the program's own file path. The whole text decides, however
// long it is.
StartChoice ChooseStartRoad(const CString& commandText, const CString& ownPath);

// A run script: the extension ".xml", or a text whose first non-blank
// character (after a byte-order mark) is '<'.
BOOL IsRunScriptFile(const CString& path);
