// Leaves a written archive (file, volume set or copy folder) with its
// selection for the checks on the Linux side (backup_archive_check.sh).
#pragma once
#include <afx.h>

#include <vector>

struct BackupHandOver
{
    const char* name;                 // the check's name for the archive
    std::vector<CString> files;       // volumes in order, or the copy folder
    CString source;                   // the selected folder
    const char* mainData;             // the [Main] lines maindata.ini must hold
    const char* password = NULL;      // ZIP 2.0 password
    BOOL bEnciphered = FALSE;         // entries in the program's own cipher
    const char* only = NULL;          // relative names an incremental archive holds
};

// Does nothing when the test runs without the oracle folder.
void HandOverBackup(const BackupHandOver& handOver);
// Copies a file or a folder tree; copied files lose read-only.
void CopyTree(const CString& from, const CString& to);
