// The report mail after a backup, and the one mail the settings' test sends.
#include "CSMTPConnection.h"  // WinSock before <windows.h>

#include "CBackupManager.h"

#include <afxwin.h>

#include <memory>

#include "CDlg_PleaseWait.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CTraceScope.h"
#include "CWaitCursorScope.h"
#include "MailLog.h"
#include "resource.h"

namespace {

const char kReportTemplate[] = "EMAIL";
const char kTestTemplate[] = "EMAIL_TEST";
const char kTemplateType[] = "Text";
const char kBackupLogName[] = "backup.html";
// Both tags are HTML comments, so a browser does not show them in the report.
const char kBackupRunTag[] = "<!--$BackupSt$-->";
const char kBackupVerTag[] = "<!--$BackupVer$-->";

// A server may echo what it was sent; whatever carries its text onwards
// (report, trace log, box) gets the password blanked out.
CString WithoutSecret(CString text, const CString& secret)
{
    // The replacement has a fixed length, so it does not reveal how long the password is.
    if (!secret.IsEmpty())
        text.Replace(secret, "********");
    return text;
}

void MailLogToTrace(int level, const CString& line)
{
    // Indexed by mail log level: 0 is error, 1 warning, 2 information. Any other level, such as 5,
    // is logged as information.
    static const int kLevels[] = {CLogger::LOG_ERROR, CLogger::LOG_WARNING, CLogger::LOG_INFO};
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->Log(kLevels[level >= 0 && level <= 2 ? level : 2], line);
}

// The connection's failure texts go to the trace log as they happen.
class CReportConnection : public CSMTPConnection
{
public:
    // The password is empty when no login is used; the texts then pass through unchanged.
    explicit CReportConnection(const CString& secret) : m_strSecret(secret) {}

protected:
    void ReportError(const CString& text) override { MailLog(MAIL_LOG_ERROR, WithoutSecret(text, m_strSecret)); }

private:
    CString m_strSecret;
};

// The sender setting as the user wrote it: "Name <address>" gives both, a
// text with "@" is the address and its own display name, any other text is
// the display name of the first recipient's address.
CMailAddress SenderOf(const CString& sender, const CMailMessage& message)
{
    // This test must come before the one for "@", because an address in angle brackets contains
    // that sign as well.
    if (sender.Find('<') >= 0) {
        // Anything but one "Name <address>" leaves no usable address.
        std::unique_ptr<CMailAddressArray> parsed(ParseAddressList(sender));
        // An empty address is not a silent default: SendEmail checks the result and refuses to
        // send.
        return parsed->size() == 1 ? parsed->front() : CMailAddress();
    }
    CString text = sender;
    text.Trim();
    if (text.Find('@') >= 0)
        return CMailAddress(text, text);
    // A sender of "Backup" becomes the display name over the first recipient's address. With no
    // recipient the address stays empty.
    return CMailAddress(text, message.GetRecipientCount(CMailMessage::TO) > 0
                                  ? message.GetRecipient(0, CMailMessage::TO).m_sEmailAddress
                                  : CString());
}

}  // namespace

// Sends one message and returns TRUE on success. On failure the reason is logged and, if the
// caller passed a place for it, copied to error. An empty result text is what marks success
// throughout.
BOOL CBackupManager::SendEmail(CString server, int port, CString sender, CString recipients, CString subject,
                               CString body, CString attachments, CString* error)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::SendEmail");
    // Set only if no log function is installed, so one chosen elsewhere is kept.
    if (g_pfnMailLog == NULL)
        g_pfnMailLog = MailLogToTrace;
    const CMRegistryData& settings = theGlobals.m_Registry;
    // Setting -> the connection's method: none, AUTH LOGIN, CRAM-MD5, AUTH LOGIN PLAIN.
    static const int kMethods[] = {CSMTPConnection::AUTH_NONE, CSMTPConnection::AUTH_LOGIN,
                                   CSMTPConnection::AUTH_CRAM_MD5, CSMTPConnection::AUTH_LOGIN_PLAIN};
    const int type = settings.SmtpAuthType;
    // A setting of 2 selects CRAM-MD5; one outside 0 to 3, such as 7, means no login.
    const int method = type >= 0 && type < 4 ? kMethods[type] : CSMTPConnection::AUTH_NONE;
    // Both stay empty without a login, so stored credentials are not handed to the connection when
    // they are not used.
    CString user, password;
    if (method != CSMTPConnection::AUTH_NONE) {
        user = settings.SmtpAuthName;
        password = settings.SmtpAuthPass;
    }

    CWaitCursorScope wait;
    CDlg_PleaseWait box(AfxGetMainWnd());
    // The box is only a courtesy: if it cannot be created, the mail is still sent.
    if (box.Create(IDD_PLEASE_WAIT, AfxGetMainWnd())) {
        box.CenterWindow(CWnd::GetDesktopWindow());
        box.ShowWindow(SW_SHOW);
        box.SetMessage(IDS_SENDING_MAIL);
        // Sending blocks this thread and no messages are handled meanwhile, so the box has to be
        // painted right now.
        box.RedrawWindow(NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
    }

    CString result;
    {
        // The inner block ends the connection and the message before the box is closed and the
        // result is reported.
        CMailMessage message;
        message.SetMime(TRUE);
        message.SetCharset("utf-8");
        message.AddRecipients(recipients, CMailMessage::TO);
        message.m_sSubject = subject;
        if (!attachments.IsEmpty())
            message.AddAttachments(attachments);
        // An empty body selects the test mail's text; report mails bring their own.
        message.SetText(body.IsEmpty() ? theGlobals.LoadResourceText(theGlobals.m_strPagesModule, kTestTemplate,
                                                                      kTemplateType)
                                       : body);
        // Must follow AddRecipients, since the sender may borrow the first recipient's address.
        message.m_From = SenderOf(sender, message);

        CReportConnection smtp(password);
        smtp.SetTimeout(m_dwMailTimeoutMs);
        if (!IsAcceptableMailAddress(message.m_From.m_sEmailAddress)) {
            // It would go unquoted into MAIL FROM and the header.
            result = "Couldn't send message!\nResponse:The sender address cannot be used";
        } else if (!smtp.Connect(server, method, user, password, port, "")) {
            // The error code is read before other calls get a chance to change it.
            result.Format("Couldn't connect to server!, Error:%d", ::GetLastError());
            if (!smtp.GetTlsError().IsEmpty())
                result += "\n" + smtp.GetTlsError();
        } else if (!smtp.SendMessage(message)) {
            result.Format("Couldn't send message!\nResponse:%s", smtp.GetLastResponse().GetString());
            result = WithoutSecret(result, password);
        }
    }
    // The handle is NULL if the box was never created.
    if (box.GetSafeHwnd() != NULL)
        box.DestroyWindow();
    if (!result.IsEmpty()) {
        scope.Log(CLogger::LOG_ERROR, std::string(result));
        if (error != NULL)
            *error = result;
        return FALSE;
    }
    return TRUE;
}

// Fills the report template, sends it and notes the outcome in the backup log. TRUE also covers
// the cases where no mail is wanted; FALSE means that sending was tried and failed.
BOOL CBackupManager::SendReportMail(BOOL errors, int backupStatus, int verifyStatus)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::SendReportMail");
    const CMRegistryData& settings = theGlobals.m_Registry;
    CProjectDataManager& job = m_ProjectDataManager;
    // Report condition 1 asks for a mail only after errors, so a run without errors ends here. A
    // stopped run sends nothing either.
    if (!settings.SMTPEnable || !job.m_bMailReport || m_Notifier.m_evStop.IsSet() ||
        (job.m_nReportCondition == 1 && !errors))
        return TRUE;

    CString body = theGlobals.LoadResourceText(theGlobals.m_strPagesModule, kReportTemplate, kTemplateType);
    const UINT backupTexts[] = {IDS_MON_BACKUP_INCOMPLETE, IDS_MON_BACKUP_COMPLETE};
    const UINT verifyTexts[] = {IDS_NO_VERIFICATION, IDS_VERIFY_DONE_OK, IDS_VERIFY_DONE_ERRORS};
    body.Replace("[$jobname$]", job.GetJobName());
    body.Replace("[$date$]", job.GetDateText());
    body.Replace("[$time$]", job.GetTimeText());
    body.Replace("[$output$]", job.GetJobOutputFilePath());
    // Status 0 is an incomplete backup and 1 a complete one; other values leave the placeholder's
    // spot empty instead of reading past the table.
    body.Replace("[$bstatus$]", backupStatus == 0 || backupStatus == 1 ? LoadText(backupTexts[backupStatus]) : CString());
    body.Replace("[$vstatus$]",
                 verifyStatus >= 0 && verifyStatus <= 2 ? LoadText(verifyTexts[verifyStatus]) : CString());

    CString attachment;
    if (settings.SMTPAttach) {
        // The log is written before sending so that the attachment holds the report so far. The
        // line about the mail itself is added later and is therefore not in the mailed copy.
        job.WriteBackupLog(m_HtmlReport.GetText());
        attachment = job.GetJobFilePath(kBackupLogName, TRUE);
    }
    CString error;
    const BOOL sent = SendEmail(settings.SMTPServer, settings.SMTPPort, settings.SMTPFrom, settings.SMTPTo,
                                settings.SMTPSubject, body, attachment, &error);

    // The outcome belongs to the backup part of the report. Both ways out then set the tag for the
    // verification part, so that later lines do not land here.
    m_HtmlReport.SetInsertTag(kBackupRunTag);
    m_HtmlReport.AddLine("");
    if (sent) {
        AddLogString(IDS_MAIL_SENT, 0);
        m_HtmlReport.SetInsertTag(kBackupVerTag);
        job.WriteBackupLog(m_HtmlReport.GetText());
        return TRUE;
    }
    AddLogText(error, 1);
    // Written before the message box, which would otherwise delay the log until somebody closed
    // it.
    job.WriteBackupLog(m_HtmlReport.GetText());
    // The box appears only when neither flag is set; in the other cases the error is left to the
    // report and the return value.
    if (!m_KRSEngine.m_bExecute && !m_bUnattendedRun)
        AfxMessageBox(error, MB_OK | MB_ICONERROR);
    m_HtmlReport.SetInsertTag(kBackupVerTag);
    return FALSE;
}
