// One value a program definition writes into an ini file after a restore.
#pragma once
#include <windows.h>
#include <afx.h>

class CDataApp_IniFiles : public CObject
{
    DECLARE_SERIAL(CDataApp_IniFiles)
public:
    CDataApp_IniFiles() = default;

    // Ini file, section, value, value name.
    void Serialize(CArchive& ar) override;

    // Restore and removal (defined with the handlers, which expand paths):
    // only the line of the value changes. FALSE when the file cannot be read
    // whole or replaced; a missing file is nothing to remove.
    BOOL WriteValue(const CString& programFolder, const CString& programFile);
    BOOL RemoveValue(const CString& programFolder, const CString& programFile);

    CString m_csIniFile;  // full path with path macros
    CString m_csSection;
    CString m_csValue;
    CString m_csValueName;
};
