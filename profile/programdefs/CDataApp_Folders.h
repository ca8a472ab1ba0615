// One folder of a program besides its program folder.
#pragma once
#include <windows.h>
#include <afx.h>

class CDataApp_Folders : public CObject
{
    DECLARE_SERIAL(CDataApp_Folders)
public:
    CDataApp_Folders();

    // Source, destination, int32 include sub-folders, extension mask.
    void Serialize(CArchive& ar) override;

    CString m_csSource;       // with path macros
    CString m_csDestination;  // kept; the restore goes back to the source
    BOOL m_bIncludeSub;
    CString m_csExtension;  // ';'-separated masks; empty = every file
};
