// What a tree item of the catalogue browser stands for: a job, one of its
// runs (the catalogue copy that run left), or a file list of a run.
#pragma once
#include <windows.h>

class CDBManager;

struct CCatalogItemData
{
    enum Kind : BYTE {
        kJob = 0,
        kRun = 1,
        kAllFiles = 2,
        kNewFiles = 3,
        kUnchangedFiles = 4,
        kModifiedFiles = 5,
        kDeletedFiles = 6,
    };

    BYTE kind = kJob;
    CDBManager* pCatalogue = NULL;
    int owns = 0;  // 1: this record deletes the catalogue

    BOOL IsFileList() const { return kind >= kAllFiles && kind <= kDeletedFiles; }
};
