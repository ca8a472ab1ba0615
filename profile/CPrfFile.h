// The profile file (.prf) that hands restored personal folder files to
// Outlook: a copy of the template resource, edited through ini writes, with
// one "Personal Folders" service per file, registered in Outlook's Setup key
// so that Outlook builds the services at its next start.
#pragma once
#include <afx.h>

#include "CIni.h"

class CPrfFile
{
public:
    CPrfFile();
    virtual ~CPrfFile();

    // Writes the template into "<application data>\Brannock\QXRZada\Prf" as
    // OLProfile.prf (or the first free OLProfile(n).prf). FALSE, with nothing
    // left behind, when the template is missing or cannot be written whole.
    BOOL Create(CString module, CString resourceName, CString resourceType);
    CString GetPath() const { return m_strPath; }

    // Every edit reports whether its ini write reached the file.
    BOOL SetProfileName(CString name);
    // 0 new profile, 1 overwrite, 2 append (the existing profile is edited).
    BOOL SetModifyDefaultProfile(int mode);
    // A personal folder service for the file; its section name ("Service2",
    // ...), empty when a write failed.
    CString AddService(CString pstPath, CString displayName);
    CString MakeServiceName(CString displayName);
    BOOL SetDefaultStore(CString section);
    // "ImportPRF" in the Setup key of Office 11.0, else 10.0; FALSE when
    // neither exists or the value cannot be written.
    BOOL RegisterImport();

    static const char kGeneral[];
    static const char kServiceList[];

private:
    CPrfFile(const CPrfFile&) = delete;
    CPrfFile& operator=(const CPrfFile&) = delete;

    CString m_strPath;
    CIni m_Ini;
    int m_nNameCounter;
    int m_nMode;
    CString m_strArchiveName;
    CString m_strDefaultServiceName;
};
