// The address book handler: the one file that the registry names as the
// user's address book (item type 15), stored under "Wab" and written back over
// the file that this computer's registry names.
#pragma once
#include <afx.h>

#include "CDataBase.h"

class CDataWAB : public CDataBase
{
public:
    enum
    {
        kType = 15,
        kNothingToDo = 6,
        kStopped = 9,
    };
    static const char kWab4Key[];
    static const char kWab5Key[];

    CDataWAB();

    int Initialize();
    void ClearAll();
    // The registry's address book path, environment strings expanded; WAB5
    // wins over WAB4.
    void FindWabFile();

    // The file's size (0 when missing) and a count of 1; always 1.
    int GetSelectedSize(ULONGLONG* pSize, int* pCount);
    // 0 stored, 6 not ticked or no file, 9 stopped, 1 the list not written.
    int BuildSelectedItems();

    // Restore side. FALSE when the archive's list cannot be extracted.
    BOOL FillRestoreData();
    CString GetBackedUpFileName() const { return m_strBackedUpName; }
    // The archived file extracted once into a temporary folder; empty on
    // failure. Extracted again only when the earlier copy is gone.
    CString GetExtractedFile();
    CString ExtractWabFile();
    // One entry onto this computer's address book file; without one, an error
    // line and nothing to restore. 0.
    int R_StartRestore();
    // Registers a path as the address book; 1.
    int R_SetWabFileName(CString path);

    CString GetFilePath() const { return m_strFilePath; }
    CString GetFileName() const { return m_strFileName; }

private:
    int m_nSpare;
    CString m_strFileName;
    CString m_strFilePath;
    CString m_strBackedUpName;
    CString m_strExtractedFile;
};
