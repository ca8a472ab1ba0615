// The engine's part of My Programs: the stored program list, the
// preparation of the checked programs and, in the run, each program's
// entries and the steps after them.
#include <afxwin.h>

#include "CBackupManager.h"
#include "CProjectDataManager.h"
#include "LegacyResource.h"

namespace extractor {

namespace {

CString Res1(UINT id, const CString& arg)
{
    CString text;
    AfxFormatString1(text, id, arg);
    return text;
}

}  // namespace

int CBackupManager::Programs_LoadList()
{
    m_Programs.ClearAll();
    if (m_Programs.GetMode() != 1)
        return 1;
    const int result = m_Programs.LoadList();
    return result != 0 ? result : 1;
}

int CBackupManager::Programs_StartRestore()
{
    m_nNextProgram = 0;
    CStringArray failed;
    const int result = m_Programs.R_StartRestore(m_RunTypes, &failed);
    // A program left out is a failure of the run, not a silent gap.
    for (INT_PTR i = 0; i < failed.GetSize(); ++i) {
        AddReportLine(Res1(IDS_X_PROGRAM_NOT_PREPARED, failed[i]));
        m_bProgramsFailed = TRUE;
    }
    if (result != 0)
        return result;
    const ULONGLONG size = m_Programs.GetRestoreSize();
    if (size != 0) {
        CString line;
        line.LoadString(IDS_X_PREPARING_APPS);
        AddReportLine(line);
        m_nRunTotal += size;
    }
    return 0;
}

CDataApplicationObject* CBackupManager::Programs_NextInRun()
{
    if (m_nNextProgram >= m_Programs.m_Restored.GetSize())
        return NULL;
    return CDataApplicationObject::FromObject(m_Programs.m_Restored.GetAt(m_nNextProgram++));
}

void CBackupManager::Programs_Finish(CDataApplicationObject* pProgram)
{
    const CString line = Res1(IDS_X_CREATING_SHORTCUTS, pProgram->m_csName);
    m_Notifier.PostText(kNotifyCaption, line);
    AddReportLine(line);
    pProgram->m_Problems.RemoveAll();
    pProgram->R_CreateLinks();
    pProgram->R_WriteIniValues();
    pProgram->R_RegisterFiles();
    for (INT_PTR i = 0; i < pProgram->m_Problems.GetSize(); ++i) {
        AddReportLine(pProgram->m_Problems[i]);
        m_bRunFailed = TRUE;
    }
}

}  // namespace extractor
