// The engine's run report, trace-log lines, message boxes and event sounds.
#include "CBackupManager.h"

#include "CDateTimeFormat.h"
#include "CGlobals.h"
#include "CKException.h"
#include "CLogger.h"
#include "COutsideActions.h"
#include "CTraceScope.h"
#include "resource.h"

#include <mutex>

namespace {

// The job's heading lines go in at the first tag. Backup_CreateLog then moves the insert point to
// the second, so lines added later land in the run section.
const char kBackupTemplate[] = "b_reg.html";
const char kBackupInfoTag[] = "<!--$BackupInfo$-->";
const char kBackupRunTag[] = "<!--$BackupSt$-->";

}  // namespace

// Takes kind 0 for information, 1 for an error and 2 for a warning. The line goes to the run
// report first and then to the trace log when there is one, so a missing logger does not cost the
// report its line.
void CBackupManager::AddLogText(CString text, int kind)
{
    // Whatever wrote an error line, the run it belongs to has failed.
    if (kind == 1)
        m_bRunFailed = TRUE;
    {
        // Workers and the window thread (prompts answered for an unattended
        // run) both add lines while a run is on.
        static std::mutex s_reportLock;
        // The lock covers both report stores, so a line has the same position in the plain list
        // and in the HTML text even when two threads add at once.
        std::lock_guard<std::mutex> lock(s_reportLock);
        m_arrRunReport.Add(text);
        // Names and paths may hold characters such as < or &, which would be read as markup if
        // they were not escaped. The plain list keeps the raw text.
        m_HtmlReport.AddLine(CHtmlReport::EscapeHtml(text));
    }
    // This test also guards the table lookup below: a kind outside 0 to 2 is still in the report
    // but has no trace level.
    if (theGlobals.m_pLogger == NULL || kind < 0 || kind > 2)
        return;
    static const int kLevels[] = {CLogger::LOG_INFO, CLogger::LOG_ERROR, CLogger::LOG_WARNING};
    theGlobals.m_pLogger->Log(kLevels[kind], text);
}

void CBackupManager::AddLogString(UINT stringId, int kind)
{
    AddLogText(LoadText(stringId), kind);
}

void CBackupManager::AddLogError(int code, int kind)
{
    AddLogText(LoadErrorString(code), kind);
}

void CBackupManager::ShowMessage(UINT stringId)
{
    ShowMessage(LoadText(stringId));
}

// In an unattended run the text is added as kind 1, so showing a message there also marks the run
// as failed.
void CBackupManager::ShowMessage(const CString& text)
{
    if (m_bUnattendedRun)
        AddLogText(text, 1);
    else
        AfxMessageBox(text, MB_OK);
}

// Hands the code back unchanged, so a caller can report and return in one statement.
int CBackupManager::Zip_ErrorReport(int code)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Zip_ErrorReport");
    CString text = LoadErrorString(code);
    if (m_bUnattendedRun) {
        // Nobody answers a box now: the text becomes an error line.
        AddLogText(text, 1);
        return code;
    }
    // With a user present the line is added as kind 0, so this call alone does not set
    // m_bRunFailed. An empty report gets no line.
    if (!m_HtmlReport.GetText().IsEmpty())
        AddLogText(text, 0);
    AfxMessageBox(text, MB_OK);
    return code;
}

int CBackupManager::Backup_CreateLog()
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Backup_CreateLog");
    // Cleared before the first line is added, so an error line written from here on counts against
    // this run.
    m_bRunFailed = FALSE;
    m_HtmlReport.LoadTemplate(kBackupTemplate, theGlobals.m_strPagesModule);
    m_HtmlReport.SetInsertTag(kBackupInfoTag);

    CProjectDataManager& job = m_ProjectDataManager;
    struct Line
    {
        UINT label;
        CString value;
    };
    const Line lines[] = {
        {IDS_LOG_JOB_NAME, job.m_csJobName},
        {IDS_LOG_JOB_CREATED, theDateTimeFormat.FormatDateTime(job.m_tCreationTime)},
        {IDS_LOG_JOB_MODIFIED, theDateTimeFormat.FormatDateTime(job.m_tJobTime)},
        {IDS_LOG_JOB_DESCRIPTION, job.m_csDescription},
        {IDS_LOG_JOB_OUTPUT, job.BuildJobOutputFilePath()},
        {IDS_LOG_BACKUP_TYPE, job.GetBackupTypeText()},
        {IDS_LOG_COMPRESSION_TYPE, job.GetCompressionText()},
        {IDS_LOG_MEDIA_TYPE, job.GetMediaTypeText()},
        {IDS_LOG_SECURITY_TYPE, job.GetSecurityText()},
        {IDS_LOG_ROLLBACK, LoadText(job.m_bNewArchiveEachRun ? IDS_ENABLED : IDS_DISABLED)},
    };
    CString line;
    for (const Line& l : lines) {
        // Format takes variable arguments, so the strings are passed as plain character pointers
        // through GetString.
        line.Format("%s %s", LoadText(l.label).GetString(), l.value.GetString());
        AddLogText(line, 0);
    }
    if (job.GetMediaType() != CProjectData::MEDIA_TAPE) {
        ULONGLONG freeSize = job.GetLastMediaFreeSize();
        // A free size of 0 is shown as unavailable and not as a size.
        CString value = freeSize == 0 ? LoadText(IDS_BACKUP_UNAVAILABLE)
                                      : theGlobals.FormatSize(static_cast<__int64>(freeSize));
        line.Format("%s %s", LoadText(IDS_LOG_MEDIA_FREE).GetString(), value.GetString());
        AddLogText(line, 0);
    }
    m_HtmlReport.SetInsertTag(kBackupRunTag);
    return 0;
}

void CBackupManager::PlayEventSound(UINT event)
{
    const CMRegistryData& settings = theGlobals.m_Registry;
    if (!settings.EnableSound || m_bSilentRun || m_KRSEngine.m_bExecute)
        return;
    // Events 0-6: backup ok / failed, restore ok / failed, next medium,
    // verification ok / failed.
    static const int kSoundOfEvent[] = {1, 2, 1, 2, 3, 4, 4};
    // The event is unsigned, so this one comparison keeps the index inside the table; a negative
    // number passed in would arrive as a very large one.
    if (event >= sizeof(kSoundOfEvent) / sizeof(kSoundOfEvent[0]))
        return;
    const CString* files[] = {&settings.Sound1, &settings.Sound2, &settings.Sound3, &settings.Sound4};
    const int switches[] = {settings.ESound1, settings.ESound2, settings.ESound3, settings.ESound4};
    // Sounds are numbered from 1 and the arrays from 0. Event 4 gives sound 3, so index 2 picks
    // Sound3 and its switch ESound3.
    const int sound = kSoundOfEvent[event] - 1;
    const CString& file = *files[sound];
    if (!switches[sound] || file.IsEmpty() || ::GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES)
        return;
    GetOutsideActions().PlaySoundFile(file);
}
