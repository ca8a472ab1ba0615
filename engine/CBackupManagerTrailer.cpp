// The archive trailer: a 120-byte record behind the last byte of a zip
// archive, or the whole of a plain copy's "Main" file.
#include "CBackupManager.h"

#include <afxwin.h>
#include <string.h>

#include "CDlg_Password.h"
#include "CGlobals.h"
#include "CLogger.h"
#include "CTraceScope.h"
#include "resource.h"

namespace {

// Writes and reads the fixed-size record that tells a restore whether an archive is AES encrypted
// and lets a password be tested before anything is extracted. Zip_EndofFileWrite fills the record
// from the job's settings and puts it at the end of the file; Zip_EndofFileRead takes the last 120
// bytes back. For an AES record the reader tries the job's stored password first, then asks
// through AskArchivePassword, and hands an accepted one to both the job and m_ZipArchive. When the
// tries run out, PasswordAttemptsExceeded posts a close to the main window.
const UINT kTrailerSize = 120;
const char kMagic[] = "KBH100";
const UINT kMagicLength = 6;
// "KBH" with other digits behind it is still accepted, while the older "KBP" form differs in the
// third byte and reads as no trailer.
const UINT kRecognisedLength = 3;     // readers look at "KBH" only
const char kOldMagic[] = "KBP100";    // older form, replaced in place
const UINT kFlagOffset = 6;           // 0x01 AES, '0' otherwise
const UINT kKeyTypeOffset = 7;
const UINT kVerifierOffset = 8;
const UINT kVerifierSlot = 33;        // the verifier's 32 bytes and a zero byte
const UINT kVerifierLength = 32;
const UINT kFillerOffset = 9;         // plain archives: byte i holds i + 100
const BYTE kAesFlag = 0x01;
const int kSecurityAes = 2;
const int kMaxPasswordAttempts = 6;

const int kCannotCreate = 21;
const int kCannotOpen = 16;
const int kNoTrailer = 54;
const int kWrongPassword = 12;

}  // namespace

int CBackupManager::Zip_EndofFileWrite(CString path, UINT nOpenFlags)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Zip_EndofFileWrite");
    CFile file;
    CFileException error;
    if (!file.Open(path, nOpenFlags, &error)) {
        AddLogText("Failed to create main.qxr file", 1);
        return kCannotCreate;
    }

    BYTE record[kTrailerSize] = {};
    bool replaceOld = false;
    try {
        ULONGLONG length = file.GetLength();
        if (length > kTrailerSize) {
            file.Seek(-static_cast<LONGLONG>(kTrailerSize), CFile::end);
            BYTE last[kTrailerSize];
            replaceOld = file.Read(last, kTrailerSize) == kTrailerSize && memcmp(last, kOldMagic, kMagicLength) == 0;
        }
    } catch (CFileException* e) {
        // Opened for writing only: there is nothing of an older form to find.
        e->Delete();
    }

    memcpy(record, kMagic, kMagicLength);
    const CProjectDataManager& job = m_ProjectDataManager;
    // Every other security value takes the plain branch, also the zip password (1) that
    // Zip_OpenCreateZipFile sets, so the reader never asks for a password on account of the
    // trailer there.
    if (job.m_nSecurity == kSecurityAes) {
        record[kFlagOffset] = kAesFlag;
        record[kKeyTypeOffset] = static_cast<BYTE>(job.m_nAESKeyType);
        // A scratch archive object: the run's own may be closed or set up otherwise.
        CZipArchive verifier;
        verifier.SetEncryption(true, job.GetPassword(), CString(), job.GetAESKeySize());
        verifier.GetPasswordVerifier(record + kVerifierOffset);
    } else {
        record[kFlagOffset] = '0';
        record[kKeyTypeOffset] = '0';
        record[kVerifierOffset] = '0';
        // The filler runs from byte 9, holding 109, to byte 119, holding 219, so no value
        // overflows a byte.
        for (UINT i = kFillerOffset; i < kTrailerSize; i++)
            record[i] = static_cast<BYTE>(i + 100);
    }

    int result = 0;
    try {
        // Reading the old record moved the position to the end of the file, so it has to be set
        // back 120 bytes; otherwise the new record would land behind the old one.
        if (replaceOld)
            file.Seek(-static_cast<LONGLONG>(kTrailerSize), CFile::end);
        else
            file.SeekToEnd();
        file.Write(record, kTrailerSize);
        file.Close();
    } catch (CFileException* e) {
        // A trailer that was not written whole leaves an archive nobody can open.
        AddLogText("Failed to create main.qxr file", 1);
        scope.Log(CLogger::LOG_ERROR, static_cast<LPCSTR>(GetExceptionText(e)));
        e->Delete();
        file.Abort();
        result = kCannotCreate;
    }
    // The record may hold the password verifier; unlike memset, this call is not optimised away.
    SecureZeroMemory(record, sizeof(record));
    return result;
}

// Returns 0 with m_ArchiveState.m_bEncrypted set either way, or an error code. A missing trailer
// is returned without a report, so the caller decides what it means.
int CBackupManager::Zip_EndofFileRead(CString path)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Zip_EndofFileRead");
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone, &error))
        return Zip_ErrorReport(kCannotOpen);

    BYTE record[kTrailerSize] = {};
    bool haveRecord = false;
    try {
        ULONGLONG length = file.GetLength();
        // A file shorter than the record leaves haveRecord false; one of exactly 120 bytes is read
        // from its start.
        if (length >= kTrailerSize) {
            if (length > kTrailerSize)
                file.Seek(-static_cast<LONGLONG>(kTrailerSize), CFile::end);
            haveRecord = file.Read(record, kTrailerSize) == kTrailerSize;
        }
        file.Close();
    } catch (CFileException* e) {
        scope.Log(CLogger::LOG_ERROR, static_cast<LPCSTR>(GetExceptionText(e)));
        e->Delete();
        file.Abort();
        return Zip_ErrorReport(kCannotOpen);
    }
    if (!haveRecord || memcmp(record, kMagic, kRecognisedLength) != 0)
        return kNoTrailer;

    if (record[kFlagOffset] != kAesFlag) {
        m_ArchiveState.m_bEncrypted = FALSE;
        return 0;
    }

    const BYTE keyType = record[kKeyTypeOffset];
    const int keySize = m_ProjectDataManager.GetAESKeySize(keyType);
    const BYTE* verifier = record + kVerifierOffset;
    static_assert(kVerifierLength <= kVerifierSlot, "the verifier fits its slot");
    // The state keeps the key type byte as stored in the record, while the archive object is given
    // the key size worked out from it.
    auto accept = [&](const CString& password) {
        m_ProjectDataManager.SetPassword(password);
        m_ArchiveState.m_bEncrypted = TRUE;
        m_ArchiveState.m_byKeySize = keyType;
        m_ZipArchive.SetEncryption(true, password, CString(), keySize);
        return 0;
    };

    CString known = m_ProjectDataManager.GetPassword();
    if (!known.IsEmpty() && CZipArchive::CheckPassword(known, verifier, keySize))
        return accept(known);

    // The stored password does not count as a try. The user gets six prompts, attempts 0 to 5; the
    // "incorrect" message comes before the second to the sixth, and a sixth failure leads to the
    // final message instead.
    for (int attempt = 0; attempt < kMaxPasswordAttempts; attempt++) {
        CString typed;
        if (!AskArchivePassword(attempt, typed)) {
            m_ProjectDataManager.SetPassword(CString());
            return Zip_ErrorReport(kWrongPassword);
        }
        if (CZipArchive::CheckPassword(typed, verifier, keySize))
            return accept(typed);
    }
    PasswordAttemptsExceeded();
    return kWrongPassword;
}

// Sets password only when the dialog ends with OK; FALSE makes the reader clear the stored
// password and report kWrongPassword.
BOOL CBackupManager::AskArchivePassword(int attempt, CString& password)
{
    // Nobody answers a prompt in an unattended run: it takes the cancel path.
    if (m_bUnattendedRun)
        return FALSE;
    if (attempt > 0)
        AfxMessageBox(IDS_INCORRECT_PASSWORD, MB_OK | MB_ICONERROR);
    CDlg_Password dlg(AfxGetMainWnd());
    if (dlg.DoModal() != IDOK)
        return FALSE;
    password = dlg.m_strPassword;
    return TRUE;
}

void CBackupManager::PasswordAttemptsExceeded()
{
    m_dwPasswordExit = 1;
    if (m_bUnattendedRun)
        AddLogString(IDS_MAX_PASSWORD_ATTEMPTS, 1);
    else
        AfxMessageBox(IDS_MAX_PASSWORD_ATTEMPTS, MB_OK | MB_ICONERROR);
    // The close is posted, not sent, so the reader still returns its code before the window
    // handles it.
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != NULL && pMain->GetSafeHwnd() != NULL)
        ::PostMessageA(pMain->GetSafeHwnd(), WM_CLOSE, 0, 0);
}
