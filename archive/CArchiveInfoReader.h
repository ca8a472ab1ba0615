// Reads which job made the archive being opened for restore (the member
// "maindata.ini") and shows it on the restore page. A wrong archive password
// is asked for again a limited number of times, after which the program
// closes.
#pragma once
#include <windows.h>
#include <afx.h>

#include "CArchiveFileExtractor.h"

class CArchiveInfoReader : public CArchiveFileExtractor
{
public:
    CArchiveInfoReader();
    ~CArchiveInfoReader() override;

    // NULL: only the job name is read, for the engine.
    void SetParentWnd(HWND hWnd) { m_hParent = hWnd; }

    BOOL ReadArchiveInfo();
    // TRUE after ReadArchiveInfo ended on Cancel in the password dialog.
    BOOL PasswordCancelled() const { return m_bPasswordCancelled; }

protected:
    // The password dialog: TRUE with the typed text on OK.
    virtual BOOL AskPassword(CString& password);

    HWND m_hParent;
    BOOL m_bPasswordCancelled;
};
