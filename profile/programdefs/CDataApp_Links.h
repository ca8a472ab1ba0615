// One shortcut a program definition creates after a restore: a shell link
// (.lnk) or an Internet shortcut (.url).
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>

class CDataApp_Links : public CObject
{
    DECLARE_SERIAL(CDataApp_Links)
public:
    CDataApp_Links();

    // int32 URL flag, target, arguments, comment, u16 hot key, icon location,
    // int32 show command, int32 icon index, working folder, save path.
    void Serialize(CArchive& ar) override;

    // Restore and removal, with the program's folder and file standing for
    // the program macros (defined with the handlers, which expand paths).
    // CreateLink saves the shortcut, and for a save path in the common
    // program or start menu on an NT-family system a second one in the
    // user's own; the files saved are added to pCreated. FALSE when one of
    // them could not be saved.
    BOOL CreateLink(const CString& programFolder, const CString& programFile, CStringArray* pCreated = NULL);
    // The files CreateLink saves, under the names it gives them.
    void GetLinkPaths(const CString& programFolder, const CString& programFile, CStringArray& paths);
    // Deletes the expanded save path when it exists; FALSE when it stays.
    BOOL DeleteLink(const CString& programFolder, const CString& programFile);

    BOOL m_bURL;
    CString m_csTarget;     // path or URL, with path macros
    CString m_csArguments;  // with path macros
    CString m_csComment;
    WORD m_wHotKey;  // stored; never applied
    CString m_csIconLocation;
    LONG m_nShowCmd;
    LONG m_nIconIndex;
    CString m_csWorkingDir;
    CString m_csSavePath;  // the shortcut file, with path macros
};
