// The archive test: every stored file read back through the archive layer
// (crc checked for zip entries, read through for plain copies), nothing
// written to disk but the run's log.
#include "CBackupManager.h"

#include <afxwin.h>

#include "CGlobals.h"
#include "CKException.h"
#include "CLogger.h"
#include "CTraceScope.h"
#include "FileFunctions.h"
#include "resource.h"

namespace {

const char kVerifyTag[] = "<!--$BackupVer$-->";
const char kTrailerMember[] = "main.qxr";
const int kControlFileType = 76;
const int kTestActionKind = 2048;  // outside the archive layer's kinds: every step counts
const DWORD kBufferSize = 65536;
const int kMaxPasswordTries = 5;   // six prompts, the seventh wrong answer ends it

const int kWrongPassword = 12;
const int kTestError = 13;
const int kEmptyName = 19;
const int kNoCatalogue = 20;
const int kNotInArchive = 27;
const int kTestFailed = 43;
const int kRestoreAborted = 47;
const int kNoArchive = 48;

enum StatusCode {
    kTestStarts = 21,
    kTesting = 22,
    kFileFailed = 23,
    kFilePassed = 24,
    kTestPassed = 25,
    kTestFailedCode = 26,
};

CString FormatString(UINT id, const CString& value)
{
    CString text;
    AfxFormatString1(text, id, value);
    return text;
}

}  // namespace

// Opens the archive, loads its catalogue and starts _Test on a worker thread. Returns 0 once the
// thread runs, otherwise a code for what failed; the test's own result reaches the window by
// notification. A standalone test starts from a fresh restore state, any other continues with the
// state of the run before it.
int CBackupManager::StartTest(HWND hWnd, CString path, BOOL bPathIncludesName, BOOL bStandalone)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::StartTest");
    if (!bStandalone)
        m_HtmlReport.SetInsertTag(kVerifyTag);
    m_Notifier.SetWindow(hWnd);
    if (!PathExists(path))
        return kNoArchive;

    if (bStandalone) {
        R_InitializeRestore();
    } else {
        // The run may still hold its archive open, so it is closed and its state cleared before
        // the file is opened anew for reading.
        Zip_CloseZipFile();
        m_ArchiveState.Reset();
    }

    CString file = path;
    if (!bPathIncludesName)
        file = path + "\\" + m_ProjectDataManager.GetMainFileName();
    int code = R_OpenFile(file);
    if (code != 0)
        return code;

    if (!bStandalone) {
        // After a run the catalogue can still be in memory, and then only the path map has to be
        // made, without which Zip_TestFile refuses to work. Otherwise the catalogue is read from
        // the archive.
        if (m_DBManager.HasNodes()) {
            m_DBManager.CreateMap();
        } else if ((code = R_LoadDBFile()) != 0) {
            Zip_CloseZipFile();
            return code;
        }
    } else {
        // The first load uses the password already set. Failed loads at tries 0 to 5 each lead to
        // a prompt, and the failure at tries 6 ends the loop. Errors other than a wrong password
        // return at once.
        for (int tries = 0;; tries++) {
            code = R_LoadDBFile();
            if (code == 0)
                break;
            if (code != kWrongPassword) {
                Zip_CloseZipFile();
                return code;
            }
            // The first failure shows no message, because the user has not typed anything yet.
            if (tries > 0) {
                if (m_bUnattendedRun)
                    AddLogString(IDS_INCORRECT_PASSWORD, 1);
                else
                    AfxMessageBox(IDS_INCORRECT_PASSWORD, MB_OK | MB_ICONERROR);
            }
            if (tries > kMaxPasswordTries) {
                PasswordAttemptsExceeded();
                return kWrongPassword;
            }
            CString typed;
            if (!AskArchivePassword(0, typed)) {
                m_ProjectDataManager.SetPassword(CString());
                Zip_CloseZipFile();
                return kWrongPassword;
            }
            m_ProjectDataManager.SetPassword(typed);
        }
    }

    m_ZipArchive.SetCallback(&m_NotifierCallback, CZipArchive::cbAll);
    m_ZipArchive.SetSpanCallback(&m_DiskChangeCallback);
    // _Test receives nothing but the notifier and finds the engine through its owner.
    if (m_Notifier.m_pOwner == NULL)
        m_Notifier.m_pOwner = this;
    m_Notifier.StartRun();
    // The running state is set before the thread exists, so there is no moment at which the test
    // runs unmarked. It is taken back below if the thread cannot start.
    m_Notifier.SetRunning();
    // Taken again: starting a standalone test forgets the window.
    m_Notifier.SetWindow(hWnd);
    if (AfxBeginThread(_Test, &m_Notifier, theGlobals.m_Registry.Priority) == NULL) {
        m_Notifier.m_evRunning.Reset();
        Zip_CloseZipFile();
        return kNoArchive;
    }
    return 0;
}

// Runs through the catalogue and tests one node after another. A failed file is logged and counted
// and the loop goes on; only an abort ends it early. The archive is closed and the log written
// before the final code is sent.
UINT CBackupManager::_Test(LPVOID pParam)
{
    CProgressNotifier* pNotifier = static_cast<CProgressNotifier*>(pParam);
    CBackupManager& engine = pNotifier->m_pOwner != NULL ? *pNotifier->m_pOwner : theBackupManager;
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::_Test");
    CDBManager& catalogue = engine.m_DBManager;

    const int count = catalogue.GetNodeCount();
    CString number;
    number.Format("%d", count);
    engine.AddLogText(FormatString(IDS_VERIFY_STARTING, number), 0);

    ULONGLONG total = 0;
    for (int i = 0; i < count; i++)
        total += catalogue.GetNode(i)->GetStoredLength();
    pNotifier->m_nActionKind = kTestActionKind;
    pNotifier->Finish(0, 1);
    pNotifier->SetRunning();
    pNotifier->Reset(total);
    pNotifier->m_nActionKind = kTestActionKind;
    engine.AddLogText(FormatString(IDS_VERIFY_FILE_SIZE, theGlobals.FormatSize(static_cast<__int64>(total))), 0);
    pNotifier->SendNotify(kTestStarts, 0);

    bool stopped = false;
    int errors = 0;
    for (int i = 0; i < count && !stopped; i++) {
        CCatalogNode* pNode = catalogue.GetNode(i);
        const CString path = pNode->m_csName;
        // Points into the local path, which is gone after this pass of the loop. A receiver that
        // needs the name for longer has to copy it.
        const LPARAM name = reinterpret_cast<LPARAM>(static_cast<LPCSTR>(path));
        try {
            pNotifier->SendNotify(kTesting, name);
            // Folders and the trailer member are reported as passed without being read. The
            // trailer must match in both type and name, so a user's file that is also called
            // main.qxr is still tested.
            if (pNode->m_dwDirectory ||
                (pNode->m_dwItemType == kControlFileType && path.CompareNoCase(kTrailerMember) == 0)) {
                pNotifier->SendNotify(kFilePassed, name);
                continue;
            }
            int code = engine.Zip_TestFile(path, 0, TRUE);
            if (code != 0) {
                engine.AddLogText(FormatString(IDS_VERIFY_FILE_ERROR, path), 0);
                errors++;
                pNotifier->SendNotify(kFileFailed, name);
                // This code means the user gave up, so the remaining files are not tried. Other
                // codes concern just this file.
                if (code == kRestoreAborted)
                    stopped = true;
            } else {
                pNotifier->SendNotify(kFilePassed, name);
            }
        } catch (CException* e) {
            CZipException* pZip = dynamic_cast<CZipException*>(e);
            if (pZip != NULL && pZip->m_iCause == CZipException::badPassword)
                engine.Zip_ErrorReport(kWrongPassword);
            engine.AddLogText(GetExceptionText(e), 0);
            if (pZip != NULL && pZip->m_iCause == CZipException::abortedTest)
                stopped = true;
            // Deleted last, since pZip points to the same object and is still read above.
            e->Delete();
        }
        // Tops up what the archive layer did not report for this file, so the total bar stays
        // right after a file that broke off early. With 1000 bytes expected and 400 done, 600 are
        // added; the comparison keeps the unsigned difference from wrapping.
        ULONGLONG unreported = pNotifier->m_ullActionTotal > pNotifier->m_ullActionDone
                                   ? pNotifier->m_ullActionTotal - pNotifier->m_ullActionDone
                                   : 0;
        // A false result is the request to stop, noticed here between two files.
        if (!pNotifier->AddProgress(unreported))
            stopped = true;
        if (stopped) {
            engine.AddLogText("", 0);
            engine.AddLogString(IDS_VERIFY_ABORTED, 0);
        }
    }

    engine.Zip_CloseZipFile();
    // Any file that failed fails the test, not only a stopped one.
    pNotifier->Finish(0, stopped || errors > 0 ? 1 : 0);
    engine.AddLogText("", 0);
    const bool passed = !stopped && errors == 0;
    engine.AddLogString(passed ? IDS_VERIFY_DONE_OK : IDS_VERIFY_DONE_ERRORS, 0);
    // The log is complete before the window says it may be read. A test
    // without a report template has nothing to say: an earlier log stays.
    if (!engine.m_HtmlReport.GetText().IsEmpty())
        engine.m_ProjectDataManager.WriteBackupLog(engine.m_HtmlReport.GetText());
    // The failure code carries the number of failed files, which is 0 when the test was stopped
    // before a file failed.
    if (passed)
        pNotifier->SendNotify(kTestPassed, 0);
    else
        pNotifier->SendNotify(kTestFailedCode, errors);
    return 0;
}

// Returns 0 if the file could be read back completely, otherwise an error code. Plain copies are
// checked against a header made from the catalogue; zip entries go through TestStoredEntry, first
// the main entry and then each further piece of a split file.
int CBackupManager::Zip_TestFile(CString path, int, BOOL bLocate)
{
    CTraceScope scope(theGlobals.m_pLogger, "CBackupManager::Zip_TestFile");
    if (Zip_IsClosed()) {
        if (theGlobals.m_pLogger != NULL) {
            theGlobals.m_pLogger->WriteSeparator();
            theGlobals.m_pLogger->Log(CLogger::LOG_ERROR, "Zip is not opened");
        }
        return kTestError;
    }
    if (path.IsEmpty())
        return Zip_ErrorReport(kEmptyName);
    if (!m_DBManager.HasPathMap())
        return Zip_ErrorReport(kNoCatalogue);
    // Without bLocate the caller must already have the right volume open.
    if (bLocate) {
        int code = R_LocateFileAndOpenZip(path, TRUE);
        if (code != 0)
            return code;
    }

    if (m_ArchiveState.m_byRestoreMode == CArchiveState::kCopy) {
        int index = -1;
        CString archiveFile;
        // A plain copy has no zip header of its own, so one is filled from the catalogue. Its name
        // must stay inside the backup folder, otherwise a path in the catalogue could lead the
        // test to a file elsewhere.
        CZipFileHeader header;
        if (m_DBManager.FindNodeIndex(path, index, archiveFile) != 0 || !m_DBManager.GetFileHeader(header, index) ||
            !IsNameInsideFolder(header.GetFileName()))
            return kTestFailed;
        try {
            return m_ZipArchive.TestFile_NoComp(static_cast<WORD>(index), header, m_ArchiveState.m_csCurrentVolume,
                                                kBufferSize)
                       ? 0
                       : kTestFailed;
        } catch (CException* e) {
            e->Delete();
            return kTestFailed;
        }
    }

    CCatalogNode* pNode = m_DBManager.FindNode(path);
    // The entry's name in the archive can differ from the path in the catalogue, so the node's
    // name is preferred and the path serves only when there is no node.
    int code = TestStoredEntry(pNode != NULL ? pNode->m_csEntryName : path);
    if (code != 0 || pNode == NULL)
        return code;
    for (INT_PTR i = 0; i < pNode->m_Segments.GetSize(); i++) {
        CCatalogNode* pPiece = pNode->m_Segments.GetNode(i);
        // Read again for each piece, as opening another volume can change it. Volumes are looked
        // for in the folder of the current one, and pieces in the same volume are tested without
        // reopening it.
        const CString current = m_ArchiveState.m_csCurrentVolume;
        if (pPiece->m_csArchiveFile.CompareNoCase(FileNamePart(current)) != 0) {
            code = R_ReOpenFile(FolderPart(current) + "\\" + pPiece->m_csArchiveFile, pPiece);
            if (code != 0)
                return code;
        }
        // The cause is not passed on for a piece: whatever goes wrong in it is returned as 13.
        if (TestStoredEntry(pPiece->m_csEntryName) != 0)
            return kTestError;
    }
    return 0;
}

// Tests one entry of the open volume and turns MFC exceptions into codes, so the caller only has
// to compare numbers.
int CBackupManager::TestStoredEntry(const CString& stored)
{
    try {
        CString password = m_ProjectDataManager.GetPassword();
        if (!password.IsEmpty())
            m_ZipArchive.SetPassword(password);
        int index = m_ZipArchive.FindFile(Zip_LookupName(stored), CZipArchive::ffNoCaseSens, false);
        // A negative index means that the catalogue lists a file the archive does not hold.
        if (index < 0)
            return kNotInArchive;
        return m_ZipArchive.TestFile(static_cast<WORD>(index), kBufferSize) ? 0 : kTestFailed;
    } catch (CException* e) {
        CZipException* pZip = dynamic_cast<CZipException*>(e);
        CFileException* pFile = dynamic_cast<CFileException*>(e);
        int code = kTestError;
        // A wrong password gets its own code and leaves the last error untouched. Other exceptions
        // are recorded there, and a file missing on disk gives the same code as a missing entry.
        if (pZip != NULL && pZip->m_iCause == CZipException::badPassword) {
            code = kWrongPassword;
        } else {
            code = pFile != NULL && pFile->m_cause == CFileException::fileNotFound ? kNotInArchive : kTestError;
            m_strLastError = GetExceptionText(e);
            m_nLastError = code;
        }
        e->Delete();
        return code;
    }
}
