/*
 * Runs seven disc switches through one table that pairs a check box with a settings field.
 * Loading, data exchange and saving loop over that table, with m_bSwitch holding the page's copy
 * in between. The settings change in ApplySettings, or at once in RestoreDefaults.
 */
#include "CKPage_PrefDVDCD.h"

#include "CGlobals.h"
#include "resource.h"

namespace {

struct DiscSwitch
{
    int nID;
    int CMRegistryData::*pValue;
};

// An entry's index is also its index in m_bSwitch. A new switch needs a larger kSwitchCount too;
// with fewer entries than the count, the rest would hold null member pointers and break the loops.
const DiscSwitch kSwitches[CKPage_PrefDVDCD::kSwitchCount] = {
    {IDC_PREF_BURNPROOF, &CMRegistryData::CDWXP_UseBurnProof},
    {IDC_PREF_JOLIET, &CMRegistryData::CDWXP_IncludeJoliet},
    {IDC_PREF_FINALIZE, &CMRegistryData::CDWXP_FinalizeDisc},
    {IDC_PREF_CACHE_IMAGE, &CMRegistryData::CDWXP_CacheImage},
    {IDC_PREF_IMPORT_SESSIONS, &CMRegistryData::CDWXP_ImportSessions},
    {IDC_PREF_IMPORT_SESSIONS_R, &CMRegistryData::CDWXP_ImportSessionsR},
    {IDC_PREF_NO_AUTONOTIFY, &CMRegistryData::CDWXP_DisableAutoNotification},
};

}  // namespace

CKPage_PrefDVDCD::CKPage_PrefDVDCD(CWnd* pParent) : CKPage_PrefBase(IDD_PREF_DVDCD, IDS_PREF_DVDCD, pParent)
{
    LoadFromSettings();
}

void CKPage_PrefDVDCD::LoadFromSettings()
{
    for (int i = 0; i < kSwitchCount; ++i)
        m_bSwitch[i] = theGlobals.m_Registry.*kSwitches[i].pValue;
}

void CKPage_PrefDVDCD::DoDataExchange(CDataExchange* pDX)
{
    CKPage_PrefBase::DoDataExchange(pDX);
    for (int i = 0; i < kSwitchCount; ++i)
        DDX_Check(pDX, kSwitches[i].nID, m_bSwitch[i]);
}

BOOL CKPage_PrefDVDCD::ApplySettings()
{
    if (!UpdateData(TRUE))
        return FALSE;
    for (int i = 0; i < kSwitchCount; ++i)
        theGlobals.m_Registry.*kSwitches[i].pValue = m_bSwitch[i];
    return TRUE;
}

BOOL CKPage_PrefDVDCD::RestoreDefaults()
{
    theGlobals.m_Registry.SetDiscDefaults();
    LoadFromSettings();
    UpdateData(FALSE);
    return TRUE;
}
