// What the backup worker keeps while it writes the volumes of one run.
#pragma once
#include "CBackupManager.h"
#include "CCatalogNode.h"

struct CBackupManager::BackupRun
{
    BackupRun() = default;
    BackupRun(const BackupRun&) = delete;
    BackupRun& operator=(const BackupRun&) = delete;
    ~BackupRun() { EndPieces(); }

    // The split file is done with, stored whole or failed: the next item is
    // a file of its own. A node still held never reached the catalogue.
    void EndPieces()
    {
        delete segParent;
        segParent = NULL;
        continuing = FALSE;
        segNumber = 0;
    }

    CObArray items;             // CObjectInfo*, not owned
    INT_PTR pos = 0;            // the item being stored
    int nFiles = 0;             // items to store, already added ones excluded
    int nControlFiles = 0;
    ULONGLONG totalSize = 0;
    ULONGLONG overhead = 5000;  // central-directory bytes kept back per file

    ULONGLONG capacity = 0;     // of the volume being written
    ULONGLONG pending = 0;      // a medium's capacity beyond one zip volume
    ULONGLONG discUsed = 0;     // capacity of the disc given to earlier volumes
    int itemsInVolume = 0;
    int skippedInVolume = 0;
    int skipped = 0;
    BOOL controlSeen = FALSE;
    BOOL aborted = FALSE;
    BOOL failedBeforeFinish = FALSE;
    BOOL mediumFull = FALSE;    // the volume ended on a full medium
    int emptyFullVolumes = 0;   // volumes in a row that a full medium left empty
    CObArray runNodes;          // CCatalogNode* of this run, owned by the catalogue
    CStringArray discWaiting;   // volumes that go to the same disc
    INT_PTR readAheadPos = 0;   // the next item that may be read ahead

    // The file being split over volumes.
    BOOL continuing = FALSE;
    int segNumber = 0;
    ULONGLONG segFileSize = 0;
    ULONGLONG segStart = 0;
    ULONGLONG segEnd = 0;
    CCatalogNode* segParent = NULL;  // owned until the last piece is stored
};
