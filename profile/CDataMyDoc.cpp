/*
 * Ties the shared tree, backup and restore handling of CDataUserFolder to My Documents; Initialize
 * must run before FillBackupData, because it looks up the folder.
 */
#include "CDataMyDoc.h"

#include <shlobj.h>

#include "CGlobals.h"
#include "resource.h"

CDataMyDoc::CDataMyDoc()
    : CDataUserFolder({kType, kRootImage, IDS_DATA_MY_DOCUMENTS, CSIDL_PERSONAL, "mydoc.kdat", "mydoc.xsel"}),
      m_bRestoreElsewhere(FALSE)
{
}

int CDataMyDoc::Initialize()
{
    ClearAll();
    CDataBase::ClearAll();
    FindFolder(m_strMyDocFolder);
    return 0;
}

void CDataMyDoc::ClearAll()
{
    m_bRestoreElsewhere = FALSE;
    m_strOtherLocation.Empty();
    ClearTree();
}

int CDataMyDoc::FillBackupData(HWND hTree)
{
    // Shortcuts are files of their own here.
    return FillBackupTree(hTree, m_strMyDocFolder, TRUE);
}

CString CDataMyDoc::RestoreRoot() const
{
    // Worked out at each call, so a changed m_bRestoreElsewhere or m_strOtherLocation counts from
    // the next call on.
    return m_bRestoreElsewhere ? m_strOtherLocation : theGlobals.GetSpecialFolder(CSIDL_PERSONAL);
}
