/*
 * Carries two cataloguing switches between theGlobals.m_Registry and two check boxes. The
 * constructor copies them in, the data exchange shows and reads them, and ApplySettings writes
 * them back once UpdateData succeeds.
 */
#include "CKPage_PrefCataloging.h"

#include "CGlobals.h"
#include "resource.h"

CKPage_PrefCataloging::CKPage_PrefCataloging(CWnd* pParent)
    : CKPage_PrefBase(IDD_PREF_CATALOGING, IDS_PREF_CATALOGING, pParent),
      m_bEnableCataloging(theGlobals.m_Registry.EnableCataloging),
      m_bCataIndex(theGlobals.m_Registry.Cata_Index)
{
}

void CKPage_PrefCataloging::DoDataExchange(CDataExchange* pDX)
{
    CKPage_PrefBase::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PREF_CATALOGING, m_bEnableCataloging);
    DDX_Check(pDX, IDC_PREF_CATA_INDEX, m_bCataIndex);
}

BOOL CKPage_PrefCataloging::ApplySettings()
{
    if (!UpdateData(TRUE))
        return FALSE;
    theGlobals.m_Registry.EnableCataloging = m_bEnableCataloging;
    theGlobals.m_Registry.Cata_Index = m_bCataIndex;
    return TRUE;
}

BOOL CKPage_PrefCataloging::RestoreDefaults()
{
    // The defaults go into the live settings at once, without waiting for ApplySettings; the
    // members and check boxes then follow.
    theGlobals.m_Registry.SetCatalogDefaults();
    m_bEnableCataloging = theGlobals.m_Registry.EnableCataloging;
    m_bCataIndex = theGlobals.m_Registry.Cata_Index;
    UpdateData(FALSE);
    return TRUE;
}
