// The upload run: folders, resume, the block loop, progress figures and the
// retry policy after a failed file.
#include <math.h>
#include <stdlib.h>

#include <vector>

#include "CFTPEngine.h"
#include "CFTPErrorDlg.h"
#include "FTPModule.h"
#include "ftpres.h"

namespace {

// Bytes read and written per block, and how long a block lasts under a rate
// limit.
const UINT kMaxBlock = 262144;
const UINT kMinBlock = 1024;
// The rate limit is in bytes per millisecond, so the limit times this figure is the block size.
const double kLimitedBlockMs = 50.0;
// The shortest time between two moves of the progress bars.
const DWORD kPercentPeriodMs = 100;

typedef BOOL(WINAPI* FtpCommandProc)(HINTERNET, BOOL, DWORD, LPCSTR, DWORD_PTR, HINTERNET*);

// Looked up by name, as older WinINet versions do not have it.
FtpCommandProc FtpCommandFunction()
{
    // The lookup runs once and its result is kept, NULL included, so a caller must test the
    // pointer before each use.
    static FtpCommandProc pfn = reinterpret_cast<FtpCommandProc>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("WININET.DLL"), "FtpCommandA")));
    return pfn;
}

// Takes whichever separator comes last, so "a\b/c.txt" gives "c.txt". Without a separator both
// searches give -1 and Mid(0) returns the whole text.
CString NameOf(const CString& csPath)
{
    int slash = csPath.ReverseFind('\\');
    int other = csPath.ReverseFind('/');
    if (other > slash)
        slash = other;
    return csPath.Mid(slash + 1);
}

// Picks one of three text strings by size: 1023 stays a plain number, 1536 becomes 1.5 and 1048576
// becomes 1.00.
CString ByteCount(unsigned __int64 n)
{
    CString number;
    if (n < 1024) {
        number.Format("%d", static_cast<int>(n));
        return FTPFormat(121, number);
    }
    if (n <= 1048575) {
        number.Format("%0.1f", static_cast<double>(n) / 1024.0);
        return FTPFormat(123, number);
    }
    number.Format("%0.2f", static_cast<double>(n) / 1048576.0);
    return FTPFormat(125, number);
}

CString Decimal(unsigned __int64 n)
{
    CString text;
    text.Format("%I64u", n);
    return text;
}

// The results of _DoUploadSingleFile: 0 sent, 1 cancelled, 2 local seek or read failed, 3 local
// open failed, 4 remote open failed, 5 transfer or reconnect failed, 6 existing file left alone, 7
// remote folder not made. Cancel counts as a failure here, so the run loop must pick it out before
// it thinks of a retry.
bool IsFailure(int nResult)
{
    return nResult != 0 && nResult != 6;
}

}  // namespace

// Runs the whole list over the open connection. The outer loop takes one file at a time and the
// inner loop repeats that file until it succeeds, is skipped, or the retry rules give up. The
// outcome of the run is gathered in m_nWorstResult and handed over in m_nLastResult at the end.
void CFTPEngine::_DoUploadFiles()
{
    SetStatus(108);
    m_nRunTotal = 0;
    m_nRunSent = 0;
    m_nSampleBytes = 0;
    DWORD now = ::GetTickCount();
    // One reading serves all the clocks, so every later difference between them starts from zero.
    m_dwRunStartTick = m_dwSampleTick = m_dwUpdateTick = m_dwAttemptStartTick = now;
    m_csLastFolder.Empty();
    m_nWorstResult = 0;
    m_bOverwriteUnanswered = FALSE;
    if (m_evCancel.IsSet()) {
        RestoreCallback();
        return;
    }

    char dir[260] = {0};
    DWORD dwLength = sizeof(dir);
    m_csServerDir.Empty();
    // The directory is brought to forward slashes with one at the end, so that names can be
    // appended directly: "\pub\" becomes "/pub/" and "/" stays as it is. If the call fails,
    // m_csServerDir stays empty and the remote paths are used as listed.
    if (::FtpGetCurrentDirectoryA(m_hConnection, dir, &dwLength)) {
        CString serverDir(dir);
        serverDir.TrimLeft(" \t\r\n");
        if (serverDir.Right(1) == "\\")
            serverDir = serverDir.Left(serverDir.GetLength() - 1);
        if (serverDir.Right(1) != "/")
            serverDir += "/";
        serverDir.Replace('\\', '/');
        m_csServerDir = serverDir;
    }

    // The total must be complete before the first block goes out, as the overall percentage and
    // the time left are measured against it.
    for (INT_PTR i = 0; i < m_settings.m_arrFiles.GetSize(); i++)
        m_nRunTotal += m_settings.m_arrFiles[i].m_nSize;

    int nErrorDialogs = 0;
    BOOL bEndRun = FALSE;
    // What WinINet and the socket buffered may never have reached the
    // server: the attempt after a failed one starts on a fresh connection.
    BOOL bReconnect = FALSE;
    for (INT_PTR i = 0; i < m_settings.m_arrFiles.GetSize() && !bEndRun; i++) {
        // A copy, made outside the retry loop: the prefixed path and the resume offset live on
        // from one attempt to the next, while the settings keep their own values. The remote
        // folder gets no prefix here because CreateMultiFolder adds it.
        CFTPFileObj entry = m_settings.m_arrFiles[i];
        if (!m_csServerDir.IsEmpty())
            entry.m_csRemotePath = m_csServerDir + entry.m_csRemotePath;
        for (;;) {
            m_dwAttemptStartTick = ::GetTickCount();
            int nResult;
            // A failed reconnect gives 5, which asks for another reconnect before the next
            // attempt.
            if (bReconnect && !Reconnect())
                nResult = 5;
            else
                nResult = _DoUploadSingleFile(&entry);
            // _DoUploadSingleFile returns from many places with files still open; both are closed
            // here, so that each attempt starts without handles of the last one.
            if (m_localFile.m_hFile != CZipFile64::hFileNull)
                m_localFile.Abort();
            if (m_hFile != NULL) {
                ::InternetCloseHandle(m_hFile);
                m_hFile = NULL;
            }
            m_nLastResult = nResult;
            // Results 2 and 3 concern the local file, so the connection is kept for them unless
            // its handle is gone.
            bReconnect = nResult == 4 || nResult == 5 || nResult == 7 || m_hConnection == NULL;
            if (!IsFailure(nResult)) {
                // A skip that nobody chose is no skip: the file is not on the server.
                if (nResult == 6 && m_bOverwriteUnanswered && m_nWorstResult == 0)
                    m_nWorstResult = 6;
                break;
            }
            // A cancel ends the run without an error dialog and replaces whatever result was
            // gathered before.
            if (nResult == 1) {
                m_nWorstResult = 1;
                bEndRun = TRUE;
                break;
            }
            // With retries off the run goes on to the next file, but this failure stays recorded
            // even if all later files succeed.
            if (!m_settings.m_bRetryOnError) {
                m_nWorstResult = nResult;
                break;
            }
            // The count covers the whole run, not one file. With m_nMaxTries at 3 the first two
            // dialogs count down and retry by themselves, and from the third on the dialog waits
            // for an answer.
            nErrorDialogs++;
            CString message = FTPString(164) + "\n\n" + GetFTPError(nResult);
            CFTPErrorDlg dlg;
            dlg.SetMessageText(message);
            dlg.SetCountdown(nErrorDialogs < m_settings.m_nMaxTries, m_nRetryCountdown);
            dlg.m_nTickMs = m_nCountdownTick;
            // IDOK goes round the inner loop again with the same entry. Every other answer,
            // including the -1 of a dialog that could not be created, ends the run.
            if (dlg.DoModal() != IDOK) {
                AddLogText(150);
                m_nWorstResult = nResult;
                bEndRun = TRUE;
                break;
            }
        }
    }
    // The attempts have overwritten m_nLastResult along the way, so the result of the run is set
    // last.
    m_nLastResult = m_nWorstResult;
}

// Sends one file: overwrite question, folders, resume or fresh start, block loop, then a check of
// what the server holds. On a failed transfer it leaves a position in m_nResumeOffset; the next
// call with the same entry sees a non-zero value and tries to go on instead of starting afresh.
// The caller closes the handles left open by an early return.
int CFTPEngine::_DoUploadSingleFile(CFTPFileObj* pEntry)
{
    CString name = NameOf(pEntry->m_csLocalPath);
    CString fileLine = pEntry->m_nResumeOffset == 0 ? FTPFormat(109, name, m_settings.m_csHost) : FTPFormat(165, name);
    AddLogText(fileLine);
    SetFileStatus(fileLine);

    BOOL bFound = FALSE;
    // An attempt that resumes does not ask, since the remote file it would find is the partial one
    // of the attempt before.
    if (m_settings.m_bAskOverwrite && pEntry->m_nResumeOffset == 0) {
        WIN32_FIND_DATAA data;
        // WinINet allows one open listing per FTP connection, so the handle is closed before the
        // question and before any further command.
        HINTERNET hFind = ::FtpFindFirstFileA(m_hConnection, pEntry->m_csRemotePath, &data,
                                              INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE,
                                              reinterpret_cast<DWORD_PTR>(this));
        if (hFind != NULL) {
            bFound = TRUE;
            AddLogText(142);
            ::InternetCloseHandle(hFind);
            if (!AskOverwrite(pEntry->m_csRemotePath)) {
                RestoreCallback();
                AddLogText(148);
                return 6;
            }
            AddLogText(143);
        }
    }
    if (m_evCancel.IsSet()) {
        RestoreCallback();
        return 1;
    }
    // A remote file that was found, or partly sent earlier, shows that its folder exists, so the
    // folder commands are spared.
    if (!bFound && pEntry->m_nResumeOffset == 0 && !CreateMultiFolder(pEntry->m_csRemoteFolder))
        return 7;

    if (pEntry->m_nResumeOffset != 0) {
        unsigned __int64 nRemote = 0;
        // Resuming needs binary mode, because ASCII transfers convert line ends and sizes then no
        // longer match positions. The server must also hold at least one byte and no more than the
        // local size. With a file of 1000 bytes, 800 counted here and 768 on the server, the
        // upload goes on at 768.
        BOOL bResume = m_settings.m_bBinary && RemoteFileSize(pEntry->m_csRemotePath, nRemote) && nRemote > 0 &&
                       nRemote <= pEntry->m_nSize;
        CString error;
        if (bResume) {
            // The server's size, never the client's count, says where to go on.
            pEntry->m_nResumeOffset = nRemote;
            if (!ResumeTransfer(pEntry, error)) {
                HandleThreadError(error);
                AddLogText(error);
                bResume = FALSE;
                // A refused REST may still be pending on the server.
                if (!Reconnect())
                    return 5;
            }
        }
        // Fallback to a full upload: the offset goes back to 0, so the seek below is left out. A
        // failed delete is only logged and the upload still goes ahead.
        if (!bResume) {
            AddLogText(166);
            pEntry->m_nResumeOffset = 0;
            AddLogText(167);
            if (!::FtpDeleteFileA(m_hConnection, pEntry->m_csRemotePath))
                AddLogText(168);
        }
    }

    CFileException fileError;
    // Other programs may read the file during the upload but not write to it, so the positions and
    // sizes used below stay valid.
    if (!m_localFile.Open(pEntry->m_csLocalPath, CZipFile64::modeRead | CZipFile64::shareDenyWrite, &fileError)) {
        CString code;
        code.Format("%ld", fileError.m_lOsError);
        AddLogText(FTPFormat(133, code));
        return 3;
    }
    // Fixed for this attempt; the position in the file is always nStart plus nDone.
    unsigned __int64 nStart = pEntry->m_nResumeOffset;
    try {
        // The local position must match the offset sent with REST, or the remote file would get a
        // gap or a repeated part.
        if (nStart != 0)
            m_localFile.Seek(static_cast<LONGLONG>(nStart), CZipFile64::begin);
    } catch (CFileException* e) {
        CString code;
        code.Format("%ld", e->m_lOsError);
        e->Delete();
        HandleThreadError(FTPFormat(133, code));
        return 2;
    }

    DWORD dwFlags = (m_settings.m_bBinary ? FTP_TRANSFER_TYPE_BINARY : FTP_TRANSFER_TYPE_ASCII) | INTERNET_FLAG_RELOAD |
                    INTERNET_FLAG_NO_CACHE_WRITE;
    // After a resume this must follow REST with no other FTP command of ours in between, because
    // the restart offset applies to the transfer that comes next.
    m_hFile = ::FtpOpenFileA(m_hConnection, pEntry->m_csRemotePath, GENERIC_WRITE, dwFlags,
                             reinterpret_cast<DWORD_PTR>(this));
    if (m_hFile == NULL) {
        // The error code is saved first, as the logging and callback calls that follow may change
        // it.
        DWORD dwError = ::GetLastError();
        AddLogText(FTPFormat(147, pEntry->m_csRemotePath));
        RestoreCallback();
        HandleThreadErrorWithLastError(107, dwError);
        return 4;
    }
    if (m_evCancel.IsSet()) {
        RestoreCallback();
        return 1;
    }
    SetStatus(122);
    // Moves the sample start forward by the time spent on questions, folders and opening, so the
    // shown rate covers sending only. With a sample at 4900, the attempt begun at 5000 and now
    // 5400, it becomes 5300.
    m_dwSampleTick += ::GetTickCount() - m_dwAttemptStartTick;

    unsigned __int64 nDone = 0;
    // No percentage equals this value, so the first one counts as a change, even 0.
    DWORD dwLastPercent = static_cast<DWORD>(-1);
    // Large blocks keep the per-call costs small; under a rate limit a block
    // is about 50 ms worth, so that the pauses stay short and even.
    std::vector<char> buffer(kMaxBlock);
    UINT nBlock = kMaxBlock;
    if (m_settings.m_dMaxRate > 0) {
        // A limit of 100 bytes per millisecond gives blocks of 5000 bytes. A limit of 10 would
        // give 500 and is raised to 1024; one of 10000 would give 500000 and is cut to 262144.
        double dBlock = m_settings.m_dMaxRate * kLimitedBlockMs;
        nBlock = dBlock < kMinBlock ? kMinBlock : dBlock > kMaxBlock ? kMaxBlock : static_cast<UINT>(dBlock);
    }
    try {
        do {
            UINT nRead = m_localFile.Read(buffer.data(), nBlock);
            // End of the local file. An empty file leaves here at once and still goes through the
            // close and the checks below.
            if (nRead == 0)
                break;
            DWORD dwWritten = 0;
            if (!::InternetWriteFile(m_hFile, buffer.data(), nRead, &dwWritten)) {
                DWORD dwError = ::GetLastError();
                RestoreCallback();
                HandleThreadErrorWithLastError(124, dwError);
                // Anything above 0 makes the next attempt try to resume; the exact position is
                // then taken from the server.
                pEntry->m_nResumeOffset = nStart + nDone + dwWritten;
                return 5;
            }
            if (dwWritten > 0 && !m_evCancel.IsSet()) {
                nDone += dwWritten;
                m_nRunSent += dwWritten;
                UpdateControlsDuringTransfer(nStart + nDone, dwLastPercent, TRUE, pEntry->m_nSize);
            }
            if (m_settings.m_dMaxRate > 0) {
                // The limit holds for the average of the whole run, so slow stretches are made up
                // for later. With 100000 bytes sent in 800 ms and a limit of 100, the rate is 125,
                // and the pause is 1000 - 800 = 200 ms. When no time has passed yet, HUGE_VAL
                // forces the comparison.
                DWORD dwElapsed = ::GetTickCount() - m_dwRunStartTick;
                double dRate = dwElapsed == 0 ? HUGE_VAL : static_cast<double>(m_nRunSent) / dwElapsed;
                if (dRate > m_settings.m_dMaxRate) {
                    double dWait = static_cast<double>(m_nRunSent) / m_settings.m_dMaxRate - dwElapsed;
                    if (dWait >= 1)
                        ::Sleep(static_cast<DWORD>(dWait));
                }
            }
        } while (!m_evCancel.IsSet());
    } catch (CFileException* e) {
        // A read error of the local file gives 2, which keeps the connection, and the offset lets
        // the next attempt ask to resume.
        RestoreCallback();
        CString code;
        code.Format("%ld", e->m_lOsError);
        e->Delete();
        HandleThreadError(FTPFormat(151, "") + " (" + code + ")");
        m_nLastResult = 1;
        pEntry->m_nResumeOffset = nStart + nDone;
        return 2;
    }
    if (m_evCancel.IsSet()) {
        RestoreCallback();
        return 1;
    }

    // The transfer counts only when the server holds the whole file; the
    // close reads the server's transfer reply.
    BOOL bClosed = ::InternetCloseHandle(m_hFile);
    DWORD dwCloseError = bClosed ? 0 : ::GetLastError();
    // Cleared even when the close failed, so that the caller does not close the handle a second
    // time.
    m_hFile = NULL;
    unsigned __int64 nLocal = nStart + nDone;
    if (!bClosed && dwCloseError != 0) {
        HandleThreadErrorWithLastError(124, dwCloseError);
        // Kept at 1 or more so that the next attempt takes the resume path. For an empty file the
        // server's size of 0 then rules out resuming, and the file is deleted and sent again.
        pEntry->m_nResumeOffset = nLocal > 0 ? nLocal : 1;
        return 5;
    }
    // Taken before any further command replaces it.
    const CString reply = LastReply();
    const int nReplyCode = ReplyCode(reply);
    unsigned __int64 nRemote = 0;
    // Sizes are compared in binary mode only, as converted line ends would make a complete ASCII
    // upload look wrong.
    const BOOL bRemoteSize = m_settings.m_bBinary && RemoteFileSize(pEntry->m_csRemotePath, nRemote);
    if (bRemoteSize && nRemote != nLocal) {
        HandleThreadError(FTPFormat(169, Decimal(nRemote), Decimal(nLocal)));
        AddLogText(m_csLastError);
        m_nLastResult = 1;
        pEntry->m_nResumeOffset = nLocal > 0 ? nLocal : 1;
        return 5;
    }
    // Without the server's size only its transfer reply says the file
    // arrived; a connection that broke after the last block gave none.
    if (!bRemoteSize && (nReplyCode < 200 || nReplyCode > 299)) {
        HandleThreadError(FTPString(154) + (reply.IsEmpty() ? CString() : "\r\n" + reply));
        AddLogText(m_csLastError);
        m_nLastResult = 1;
        pEntry->m_nResumeOffset = nLocal > 0 ? nLocal : 1;
        return 5;
    }
    return 0;
}

// Must be called before the next FTP command, which would replace the reply. An empty result means
// that neither try found one.
CString CFTPEngine::LastReply()
{
    CString reply = LastResponse();
    FtpCommandProc pfnCommand = FtpCommandFunction();
    if (reply.IsEmpty() && pfnCommand != NULL) {
        // WinINet hands out the reply only while its thread error is set; a
        // call on no handle sets one and leaves the reply.
        pfnCommand(NULL, FALSE, FTP_TRANSFER_TYPE_BINARY, "NOOP", 0, NULL);
        reply = LastResponse();
    }
    return reply;
}

// Only the last line counts: "226-Totals\n226 Done" gives 226. An empty reply, or a last line that
// does not begin with a number, gives 0, which callers treat as no success.
int CFTPEngine::ReplyCode(const CString& reply)
{
    int nLine = reply.ReverseFind('\n');
    return atoi(nLine >= 0 ? reply.Mid(nLine + 1) : reply);
}

// Asks with SIZE first and falls back to a listing when the command is missing, fails or gets an
// answer other than 213. nSize is written only when TRUE is returned.
BOOL CFTPEngine::RemoteFileSize(const CString& csRemotePath, unsigned __int64& nSize)
{
    FtpCommandProc pfnCommand = FtpCommandFunction();
    if (pfnCommand != NULL) {
        // SIZE is refused in ASCII mode, which a listing may have left.
        pfnCommand(m_hConnection, FALSE, FTP_TRANSFER_TYPE_BINARY, "TYPE I", 0, NULL);
        if (pfnCommand(m_hConnection, FALSE, FTP_TRANSFER_TYPE_BINARY, "SIZE " + csRemotePath, 0, NULL)) {
            CString reply = LastReply();
            int nLine = reply.ReverseFind('\n');
            CString last = nLine >= 0 ? reply.Mid(nLine + 1) : reply;
            if (ReplyCode(reply) == 213) {
                // Skips the code and the blank: "213 1048576" gives 1048576.
                nSize = _strtoui64(static_cast<LPCSTR>(last) + 4, NULL, 10);
                return TRUE;
            }
        }
    }
    // Without SIZE the listing still tells the size.
    WIN32_FIND_DATAA data;
    HINTERNET hFind = ::FtpFindFirstFileA(m_hConnection, csRemotePath, &data,
                                          INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE,
                                          reinterpret_cast<DWORD_PTR>(this));
    if (hFind == NULL)
        return FALSE;
    ::InternetCloseHandle(hFind);
    // A directory has no file size to compare with.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return FALSE;
    nSize = CFTPSettings::MakeUnsignedInt64(data.nFileSizeHigh, data.nFileSizeLow);
    return TRUE;
}

// Sends REST with the entry's offset. After TRUE the next command has to be the upload itself;
// after FALSE csError holds the text for the log and the caller reconnects.
BOOL CFTPEngine::ResumeTransfer(CFTPFileObj* pEntry, CString& csError)
{
    FtpCommandProc pfnCommand = FtpCommandFunction();
    if (pfnCommand == NULL) {
        csError = FTPString(126);
        return FALSE;
    }
    CString command = "REST " + Decimal(pEntry->m_nResumeOffset);
    AddLogText(command);
    if (pfnCommand(m_hConnection, FALSE, FTP_TRANSFER_TYPE_BINARY, command, 0, NULL)) {
        // Where WinINet keeps no reply after a success, it has already
        // refused every code from 400 up.
        CString reply = LastResponse();
        // 350 is the FTP answer that the restart position is accepted and the transfer command is
        // awaited. An empty reply after a successful call is taken as that.
        int nCode = reply.IsEmpty() ? 350 : atoi(reply);
        if (nCode == 350)
            return TRUE;
        csError = FTPFormat(138, reply);
        return FALSE;
    }
    DWORD dwError = ::GetLastError();
    // This code means that the server itself answered with a refusal, so its words go into the
    // message. Other failures have only the error number to show.
    if (dwError == ERROR_INTERNET_EXTENDED_ERROR) {
        csError = FTPFormat(138, LastResponse());
        return FALSE;
    }
    csError = FTPFormat(136, Decimal(dwError));
    return FALSE;
}

// The flag is set afresh for each question, and _DoUploadFiles reads it to tell a person's No from
// an automatic one. With no prompt handler the cast gives NULL and the flag is FALSE.
BOOL CFTPEngine::AskOverwrite(CString csRemotePath)
{
    // An unattended run answers every question No by itself.
    m_bOverwriteUnanswered = dynamic_cast<CCancelAllPrompts*>(AfxGetPromptHandler()) != NULL;
    return AfxMessageBox(FTPFormat(130, csRemotePath), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Builds the path one level at a time, since the server is asked for each directory on its own:
// "a/b/c" checks and, where needed, creates a, then a/b, then a/b/c.
int CFTPEngine::CreateMultiFolder(const CString& csFolder)
{
    // Files of one folder in a row need no commands after the first. An empty folder matches the
    // empty start value and also returns at once.
    if (csFolder.CompareNoCase(m_csLastFolder) == 0)
        return TRUE;
    if (m_hConnection == NULL) {
        RestoreCallback();
        return FALSE;
    }
    CString folder = csFolder;
    RemoveFirstBS(folder);
    folder.Replace('\\', '/');
    CString prefix;
    int nStart = 0;
    while (nStart < folder.GetLength()) {
        int nEnd = folder.Find('/', nStart);
        if (nEnd < 0)
            nEnd = folder.GetLength();
        CString component = folder.Mid(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        // Doubled or leading slashes give empty parts, which are passed over.
        if (component.IsEmpty())
            continue;
        prefix += prefix.IsEmpty() ? component : "/" + component;
        CString full = m_csServerDir + prefix;

        // A directory entry of that name in its parent's listing: no CWD.
        BOOL bExists = FALSE;
        WIN32_FIND_DATAA data;
        // The trailing star also matches longer names: looking for "ab" may list "abc". Each entry
        // is therefore compared by its full name, reduced by NameOf in case the server lists
        // paths, and must be a directory.
        HINTERNET hFind = ::FtpFindFirstFileA(m_hConnection, full + "*", &data,
                                              INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE,
                                              reinterpret_cast<DWORD_PTR>(this));
        if (hFind != NULL) {
            do {
                if (component.CompareNoCase(NameOf(data.cFileName)) == 0 &&
                    (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    bExists = TRUE;
            } while (!bExists && ::InternetFindNextFileA(hFind, &data));
            ::InternetCloseHandle(hFind);
        }
        if (bExists)
            continue;
        AddLogText(FTPFormat(144, full));
        if (::FtpCreateDirectoryA(m_hConnection, full)) {
            AddLogText(146);
            continue;
        }
        // The reply has to be fetched before the error is recorded. If it says that the name
        // already exists, the loop goes on as if the folder had been made; any other error stops
        // it.
        DWORD dwError = ::GetLastError();
        CString reply = dwError == ERROR_INTERNET_EXTENDED_ERROR ? LastResponse() : CString();
        HandleThreadErrorWithLastError(145, dwError);
        if (reply.Find("Cannot create a file when that file already exists") >= 0)
            continue;
        return FALSE;
    }
    // Remembered only when every level is there, so a retry after a failure checks the path again.
    m_csLastFolder = csFolder;
    return TRUE;
}

// Called after each written block, it updates the display at two paces: the bars by
// kPercentPeriodMs, the rate and time left by m_dwDisplayPeriod. nDone is the position in the
// file, resumed part included, while m_nRunSent counts what this run has sent.
void CFTPEngine::UpdateControlsDuringTransfer(unsigned __int64 nDone, DWORD& dwLastPercent, BOOL bPercentages,
                                              unsigned __int64 nSize)
{
    DWORD now = ::GetTickCount();
    if (bPercentages) {
        // 300 of 1200 bytes gives 25. An empty file counts as complete, and a file that grew since
        // it was listed stays at 100.
        DWORD dwFile = nSize == 0 ? 100 : static_cast<DWORD>(nDone >= nSize ? 100 : nDone * 100 / nSize);
        // Each move repaints the bars on the window thread: a few a second
        // are enough to see, and a file's end is always shown.
        if (dwFile != dwLastPercent && (dwFile == 100 || now - m_dwPercentTick >= kPercentPeriodMs)) {
            m_dwPercentTick = now;
            // Bytes sent again after a retry count twice: the total is capped.
            int nTotal = m_nRunTotal == 0 || m_nRunSent >= m_nRunTotal
                             ? 100
                             : static_cast<int>(m_nRunSent * 100 / m_nRunTotal);
            SetPercentage(static_cast<int>(dwFile), nTotal);
            dwLastPercent = dwFile;
        }
    }
    if (now - m_dwUpdateTick <= m_dwDisplayPeriod)
        return;
    // The signed comparison drops a sample that starts at or after now, which would divide by zero
    // or give a huge period. 51200 bytes in 1000 ms give 51.2.
    if (now != m_dwSampleTick && static_cast<LONG>(now - m_dwSampleTick) > 0)
        SetTransferRate(static_cast<double>(m_nRunSent - m_nSampleBytes) / (now - m_dwSampleTick));
    // Each sample starts where the last one ended, so the rate shows the recent speed and not the
    // average.
    m_nSampleBytes = m_nRunSent;
    m_dwSampleTick = m_dwUpdateTick = now;
    if (bPercentages && nDone > 0 && m_nRunSent > 0) {
        unsigned __int64 nLeft = m_nRunTotal > m_nRunSent ? m_nRunTotal - m_nRunSent : 0;
        // Uses the average of the whole run, which jumps less than the sampled rate. 2000000 bytes
        // in 4000 ms with 6000000 left gives 12 seconds. Bytes sent twice can bring nLeft to 0
        // early.
        double dSeconds = static_cast<double>(now - m_dwRunStartTick) / m_nRunSent * nLeft * 0.001;
        SetTimeLeft(static_cast<int>(dSeconds), m_nRunSent, m_nRunTotal);
    }
}

void CFTPEngine::SetPercentage(int nFilePercent, int nTotalPercent)
{
    // Posted: a bar repaints at once when it moves, and the transfer does
    // not wait for the window thread to paint it.
    HWND hDlg = m_dlgUpload.GetSafeHwnd();
    if (hDlg == NULL)
        return;
    ::PostMessageA(::GetDlgItem(hDlg, IDC_FTP_FILE_BAR), PBM_SETPOS, nFilePercent, 0);
    ::PostMessageA(::GetDlgItem(hDlg, IDC_FTP_TOTAL_BAR), PBM_SETPOS, nTotalPercent, 0);
}

void CFTPEngine::SetTransferRate(double dRate)
{
    if (m_dlgUpload.GetSafeHwnd() == NULL)
        return;
    CString number;
    if (dRate >= 10) {
        number.Format("%0.0f", dRate);
        m_dlgUpload.SetRate(FTPFormat(129, number));
    } else if (dRate >= 1) {
        number.Format("%0.2f", dRate);
        m_dlgUpload.SetRate(FTPFormat(129, number));
    } else {
        number.Format("%0.0f", dRate * 1024);
        m_dlgUpload.SetRate(FTPFormat(128, number));
    }
}

// 125 seconds show as 2 and 5, 120 as minutes only and 45 as seconds only. Hours are not split
// off, so 3700 becomes 61 and 40.
void CFTPEngine::SetTimeLeft(int nSeconds, unsigned __int64 nCopied, unsigned __int64 nTotal)
{
    if (m_dlgUpload.GetSafeHwnd() == NULL)
        return;
    CString amount = FTPFormat(117, ByteCount(nCopied), ByteCount(nTotal));
    CString time;
    CString minutes, seconds;
    minutes.Format("%d", nSeconds / 60);
    seconds.Format("%d", nSeconds % 60);
    if (nSeconds >= 60 && nSeconds % 60 != 0)
        time = FTPFormat(120, minutes, seconds);
    else if (nSeconds >= 60)
        time = FTPFormat(119, minutes);
    else
        time = FTPFormat(118, seconds);
    m_dlgUpload.SetTimeLeft(FTPFormat(127, time, amount));
}

void CFTPEngine::SetFileStatus(const CString& csText)
{
    if (m_dlgUpload.GetSafeHwnd() != NULL)
        m_dlgUpload.SetFileStatus(csText);
}
