// Delivery of a finished backup to the job's FTP server through the upload
// library: the job's settings, the files of one call and the report of a
// failed upload.
#include "CBackupManager.h"

#include <afxwin.h>
#include <stdlib.h>

#include "CCatalogNode.h"
#include "CFTPEngine.h"
#include "CFTPSettings.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CTraceScope.h"
#include "FileFunctions.h"
#include "resource.h"

namespace {

const char kStubRemoteName[] = "QXRZada_SFX.exe";
const char kLogFooter[] = "-------------------------------";

// The host as WinINet wants it: without a leading "ftp://" or "ftp:\\".
CString BareHost(const CString& host)
{
    CString scheme = host.Left(6);
    if (scheme.CompareNoCase("ftp://") == 0 || scheme.CompareNoCase("ftp:\\\\") == 0)
        return host.Mid(6);
    return host;
}

// The rate limit in kilobytes: a size text ("64 KB"), else a plain number
// of bytes; 0.0 (no limit) when neither gives one.
double RateLimit(const CString& text)
{
    unsigned __int64 bytes = theGlobals.ParseSize(text);
    if (bytes == 0) {
        __int64 number = _atoi64(text);
        bytes = number > 0 ? static_cast<unsigned __int64>(number) : 0;
    }
    return static_cast<double>(bytes / 1024);
}

// Catalogue states of files this run neither stored nor changed.
bool IsUploadedState(DWORD state)
{
    return state != CCatalogNode::kUnchanged && state != CCatalogNode::kRemoved;
}

}  // namespace

void CBackupManager::MapFTPSettings(CFTPSettings& settings, const CString& archivePath)
{
    const CProjectDataManager& job = m_ProjectDataManager;
    settings.m_csHost = BareHost(job.m_csFTPHost);
    settings.m_csUsername = job.m_csFTPUser;
    settings.m_csPassword = job.m_csFTPPassword;
    settings.m_nPort = static_cast<WORD>(job.m_nFTPPort);
    settings.m_bPassiveMode = job.m_bFTPPassive;
    settings.m_bUsePreConfig = job.m_bFTPUsePreConfig;
    settings.m_bUseFTPProxy = job.m_bFTPUseProxy;
    settings.m_csFTPProxy = job.m_csFTPProxyHost;
    settings.m_csFTPProxyUsername = job.m_csFTPProxyUser;
    settings.m_csFTPProxyPass = job.m_csFTPProxyPassword;
    settings.m_bFTPProxyAuth = job.m_bFTPProxyLogon;
    settings.m_dwTimeout = static_cast<DWORD>(job.m_nFTPTimeout) * 1000;
    settings.m_bRetryOnError = job.m_bFTPRetry;
    settings.m_nMaxTries = static_cast<BYTE>(job.m_nFTPTries);
    settings.m_dMaxRate = RateLimit(job.m_csFTPSizeText);
    settings.m_csFolder = job.m_csFTPFolder;
    if (job.GetCompressionType() != 1) {
        // A plain copy lands in a folder of the backup's own name.
        CString folder = archivePath;
        folder.TrimRight('\\');
        settings.m_csFolder += "\\" + FileNamePart(folder);
    }
}

BOOL CBackupManager::AddFTPFiles(CFTPSettings& settings, const CString& path)
{
    if (m_ProjectDataManager.GetCompressionType() == 1) {
        if (!path.IsEmpty())
            settings.AddFile(FileNamePart(path), path, 0);
        return settings.GetFilesSize() > 0;
    }
    // Every file the run copied lies under its name inside the backup, in
    // the copy folder being delivered or in the one of its volume beside it.
    CString folder = path;
    folder.TrimRight('\\');
    const CString parent = FolderPart(folder);
    for (int i = 0; i < m_DBManager.GetNodeCount(); ++i) {
        const CCatalogNode* pNode = m_DBManager.GetNode(i);
        if (pNode == NULL || pNode->m_dwDirectory != 0 || !IsUploadedState(pNode->m_dwState))
            continue;
        CString local = folder + "\\" + pNode->m_csEntryName;
        if (!PathExists(local) && !pNode->m_csArchiveFile.IsEmpty())
            local = parent + "\\" + pNode->m_csArchiveFile + "\\" + pNode->m_csEntryName;
        if (!PathExists(local))
            local = pNode->m_csSourcePath;
        settings.AddFile(pNode->m_csEntryName, local, pNode->GetFileSize());
    }
    return settings.GetFilesSize() > 0;
}

int CBackupManager::Zip_UploadToFTP(CString path)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Zip_UploadToFTP");
    CWaitCursor wait;
    OFM_Unsync();

    CFTPSettings settings;
    MapFTPSettings(settings, m_RunState.m_csArchivePath);
    if (!AddFTPFiles(settings, path)) {
        OFM_Sync();
        return 41;
    }
    if (m_ProjectDataManager.m_bSelfExtracting) {
        CString stub;
        if (CreateEXEFile_Extract(stub, CString()))
            settings.AddFile(kStubRemoteName, stub, 0);
    }
    OFM_Sync();

    CString line;
    line.Format("Uploading %lu file(s) to %s", settings.GetFilesSize(), settings.m_csHost.GetString());
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(CLogger::LOG_INFO, line);

    CFTPEngine ftp;
    ftp.m_nRetryCountdown = m_nFTPRetryCountdown;
    ftp.m_nCountdownTick = m_nFTPCountdownTick;
    ftp.SetSettings(settings);
    CWnd* pMain = AfxGetMainWnd();
    const BOOL bSent = ftp.UploadFiles(pMain != NULL ? pMain->GetSafeHwnd() : NULL);
    ftp.Logoff();
    RunStep("upload", path);

    if (!bSent) {
        // The library's log, line by line; a last part without its line
        // feed is not a whole line.
        CString log = ftp.GetFTPLog();
        m_HtmlReport.AddBold(LoadText(IDS_FTP_LOG_HEADER));
        int start = 0;
        for (int end = log.Find('\n'); end >= 0; end = log.Find('\n', start)) {
            CString text = log.Mid(start, end - start);
            if (!text.IsEmpty() && text[text.GetLength() - 1] == '\r')
                text = text.Left(text.GetLength() - 1);
            AddLogText(text, 0);
            start = end + 1;
        }
        m_HtmlReport.AddBold(kLogFooter);
        // Why it failed, for a connection that never came about too.
        CString reason = ftp.GetLastFTPError();
        reason.Replace("\r\n", " ");
        reason.Replace('\n', ' ');
        reason.TrimRight();
        if (!reason.IsEmpty())
            AddLogText(reason, 1);
        // The run did not reach the server: its catalogue copy does not
        // replace the previous one.
        m_DBManager.CommitJobFolderCopy(FALSE);
    }
    m_Notifier.SetWindow(m_RunState.m_hNotifyWnd);
    return bSent ? 0 : 42;
}
