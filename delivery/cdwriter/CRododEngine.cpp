/*
 * Drives CD and DVD recorders through PrimoSDK: finds them, reads disc data, builds an image,
 * writes and verifies it, and erases discs. Initialize comes first, as it gets the handle the
 * later SDK calls need; a write then runs NewImage, AddFile for the files, WriteImage. Write and
 * erase start an SDK operation and sit in WaitForCompletion, where the progress window's timer
 * leads to UpdateProgress, which polls the SDK, reports to the window and clears m_bBusy at the
 * end. m_arrCurrentUnits lists the drives that polling and release work on.
 */
#include "CRododEngine.h"

#include <afxwin.h>

#include "CGlobals.h"
#include "CLogger.h"
#include "CTraceScope.h"
#include "PrimoSDK.h"
#include "resource.h"

CRododEngine* CRododEngine::s_pInstance = NULL;

namespace {

// Ends a unit list; the loops over m_arrCurrentUnits run until they meet it.
const DWORD kEndOfUnits = 0xFFFFFFFF;
const DWORD kWriteMethod = 0xA0;
// Both go to PrimoSDK_RunningStatus: the first just asks for the state, the second asks while
// m_bAbort is set.
const DWORD kStatusPoll = 0x1000000;
const DWORD kStatusAbort = 0x2000000;
const DWORD kLock = 4, kUnlock = 8, kBlockTest = 16;
const DWORD kMoveEject = 65, kMoveLoad = 66, kMoveAfterWrite = 1;

BOOL IsInitOk(DWORD r)
{
    return r == PRIMOSDK_OK_INIT || r == PRIMOSDK_OK_INIT_OLD;
}

BOOL IsRecorderType(DWORD type)
{
    switch (type) {
    case 514: case 515: case 516: case 518: case 519: case 521:
        return TRUE;
    default:
        return FALSE;
    }
}

// A code without an entry gives an empty name; the error text still shows its number.
const char* CodeName(DWORD code)
{
    switch (code) {
    case 1: return "PRIMOSDK_CMDSEQUENCE";
    case 2: return "PRIMOSDK_NOASPI";
    case 3: return "PRIMOSDK_INTERR";
    case 4: return "PRIMOSDK_BADPARAM";
    case 6: return "PRIMOSDK_ALREADYEXIST";
    case 7: return "PRIMOSDK_NOTREADABLE";
    case 8: return "PRIMOSDK_NOSPACE";
    case 9: return "PRIMOSDK_INVALIDMEDIUM";
    case 10: return "PRIMOSDK_RUNNING";
    case 11: return "PRIMOSDK_BUR";
    case 12: return "PRIMOSDK_SCSIERROR";
    case 13: return "PRIMOSDK_UNITERROR";
    case 14: return "PRIMOSDK_NOTREADY";
    case 15: return "PRIMOSDK_DISKOVERFLOW";
    case 16: return "PRIMOSDK_INVALIDSOURCE";
    case 17: return "PRIMOSDK_INCOMPATIBLE";
    case 18: return "PRIMOSDK_FILEERROR";
    case 23: return "PRIMOSDK_ITSADEMO";
    case 24: return "PRIMOSDK_USERABORT";
    case 25: return "PRIMOSDK_BADHANDLE";
    case 26: return "PRIMOSDK_BADUNIT";
    case 27: return "PRIMOSDK_ERRORLOADING";
    case 29: return "PRIMOSDK_NOAINCONTROL";
    case 30: return "PRIMOSDK_READERROR";
    case 31: return "PRIMOSDK_WRITEERROR";
    case 34: return "PRIMOSDK_FILETOOLARGE";
    default: return "";
    }
}

// 1x rates of the DVD kinds, in sectors per second; 0 for CD kinds (75).
DWORD DvdOneX(DWORD kind)
{
    switch (kind) {
    case 516: case 518:
        return 638;
    case 519: case 521: case 528:
        return 675;
    default:
        return 0;
    }
}

}  // namespace

CRododEngine::CRododEngine()
{
    memset(&m_Progress, 0, sizeof(m_Progress));
    // An empty list from the start, so a loop over the current units ends at once.
    m_arrCurrentUnits[0] = kEndOfUnits;
}

CRododEngine::~CRododEngine()
{
    for (INT_PTR i = 0; i < m_arrUnits.GetSize(); ++i)
        delete m_arrUnits[i];
    m_arrUnits.RemoveAll();
    if (s_pInstance == this)
        s_pInstance = NULL;
}

// Clears what belongs to one operation, including speed and write flags. NewImage calls this, so
// both have to be set after NewImage and before WriteImage. The current units, the progress window
// and the progress record are left alone.
void CRododEngine::ResetState()
{
    m_bBusy = FALSE;
    m_nOperation = 0;
    m_bAbort = FALSE;
    m_dwSC = m_dwSQ = 0;
    m_bDriveError = FALSE;
    m_nExtraTicks = 0;
    m_bImageOpen = FALSE;
    m_dwSpeed = 0;
    m_dwWriteFlags = 0;
    m_dwWriteMethod = 0;
    m_csLastError.Empty();
}

void CRododEngine::SetError(DWORD error, const char* function)
{
    GetErrorText(&m_csLastError, error, function);
}

// Builds the text from the function name, the number and the code's name, and also writes it to
// the log, so a caller gets the log entry without further work.
CString* CRododEngine::GetErrorText(CString* pOut, DWORD error, CString function)
{
    CString code;
    code.Format("%lu", static_cast<unsigned long>(error));
    LPCSTR args[3] = {function, code, CodeName(error)};
    CString format;
    format.LoadString(IDS_SDK_ERROR);
    AfxFormatStrings(*pOut, format, args, 3);
    if (theGlobals.m_pLogger != NULL)
        theGlobals.m_pLogger->WriteRaw(*pOut);
    return pOut;
}

// Returns 0 on success and 55 on failure, with the reason in m_csLastError.
int CRododEngine::Initialize()
{
    CTraceScope scope(theGlobals.m_pLogger, "CRododEngine::Initialize");
    // The flag keeps a repeated call from initializing the same critical section twice.
    if (!m_bLockCreated) {
        ::InitializeCriticalSection(&m_cs);
        m_bLockCreated = TRUE;
    }
    if (theGlobals.m_Registry.EnableAdvLogging)
        PrimoSDK_Trace(1);
    // Tried first; if it is refused, the plain PrimoSDK_Init below takes over, without device
    // state events and with narrow volume labels.
    DWORD r = PrimoSDK_InitStreamFileSystem(&m_dwRelease, 2);
    if (IsInitOk(r)) {
        // Set before the callback is registered, because OnDeviceState finds its object through
        // this pointer.
        s_pInstance = this;
        PrimoSDK_RegisterDeviceState(&CRododEngine::OnDeviceState);
        m_bStreamFileSystem = TRUE;
    } else {
        r = PrimoSDK_Init(&m_dwRelease);
    }
    if (!IsInitOk(r)) {
        SetError(r, "PrimoSDK_Init");
        return 55;
    }
    r = PrimoSDK_GetHandle(&m_dwHandle);
    if (r != 0) {
        m_dwHandle = 0;
        SetError(r, "PrimoSDK_GetHandle");
        return 55;
    }
    m_bInitialized = TRUE;
    return 0;
}

BOOL CRododEngine::Uninitialize()
{
    BOOL ok = TRUE;
    // The callback goes first, so no device event is delivered while the handle and the lock are
    // being taken down.
    if (m_bStreamFileSystem) {
        PrimoSDK_RegisterDeviceState(NULL);
        m_bStreamFileSystem = FALSE;
    }
    if (m_dwHandle != 0) {
        DWORD r = PrimoSDK_ReleaseHandle(m_dwHandle);
        if (r != 0) {
            SetError(r, "PrimoSDK_ReleaseHandle");
            ok = FALSE;
        }
        r = PrimoSDK_End();
        if (r != 0) {
            SetError(r, "PrimoSDK_End");
            ok = FALSE;
        }
        m_dwHandle = 0;
    }
    // UpdateProgress tests this flag before it enters the lock, so a late timer message after this
    // point does nothing.
    if (m_bLockCreated) {
        ::DeleteCriticalSection(&m_cs);
        m_bLockCreated = FALSE;
    }
    if (s_pInstance == this)
        s_pInstance = NULL;
    m_bInitialized = FALSE;
    return ok;
}

BOOL CRododEngine::EnumerateUnits()
{
    // Deletes the previous list, so pointers taken from an earlier enumeration become invalid.
    for (INT_PTR i = 0; i < m_arrUnits.GetSize(); ++i)
        delete m_arrUnits[i];
    m_arrUnits.RemoveAll();
    m_nUnitCount = 0;
    m_nRecorderCount = 0;
    for (DWORD host = 0; host < 256; ++host) {
        for (DWORD id = 0; id < 64; ++id) {
            // Host in the top byte, id in the next: host 1 with id 2 gives 0x01020000. The SDK
            // gets the address by pointer, and the low byte is read back below as the drive
            // letter, 0 meaning none.
            DWORD unit = ((host << 8) | id) << 16;
            DWORD type = 0;
            BYTE description[68] = {};
            if (PrimoSDK_UnitInfo(m_dwHandle, &unit, &type, description, NULL) != 0)
                continue;
            // Guarantees a terminated string even if the description fills the buffer.
            description[67] = 0;
            const char letter = static_cast<char>(unit & 0xFF);
            CString text;
            if (letter != 0)
                text.Format("%c: ", letter);
            CString rest;
            rest.Format("(h%lu id%lu) %s", static_cast<unsigned long>(host), static_cast<unsigned long>(id),
                        reinterpret_cast<const char*>(description));
            text += rest;
            if (IsRecorderType(type)) {
                CDiscUnitInfo* pInfo = new CDiscUnitInfo;
                pInfo->m_csDriveLetter = CString(letter, letter != 0 ? 1 : 0);
                pInfo->m_csRoot = pInfo->m_csDriveLetter + ":\\";
                pInfo->m_csDisplayText = text;
                // Stored as the SDK returned it, low byte included; FindUnit compares this whole
                // value.
                pInfo->m_dwUnitAddress = unit;
                pInfo->m_dwUnitType = type;
                m_arrUnits.Add(pInfo);
                ++m_nRecorderCount;
            }
            if (type != 544)
                ++m_nUnitCount;
        }
    }
    return TRUE;
}

BOOL CRododEngine::FindUnit(DWORD* pUnit, CDiscUnitInfo& out)
{
    for (INT_PTR i = 0; i < m_arrUnits.GetSize(); ++i) {
        if (m_arrUnits[i]->m_dwUnitAddress == *pUnit)
            out = *m_arrUnits[i];
    }
    return TRUE;
}

// Writes the end mark along with the unit, so the list holds exactly one drive.
void CRododEngine::SetCurrentUnit(DWORD unit)
{
    m_arrCurrentUnits[0] = unit;
    m_arrCurrentUnits[1] = kEndOfUnits;
}

BOOL CRododEngine::GetDiscInfoEx(DWORD* pUnit, DWORD flags, DWORD* pMediumType, DWORD* pFormat, DWORD* pErasable,
                                 DWORD* pSessions, DWORD* pUsed, DWORD* pFree)
{
    DWORD r = PrimoSDK_DiscInfoEx(m_dwHandle, pUnit, flags, pMediumType, pFormat, pErasable, pSessions, pUsed, pFree);
    if (r != 0) {
        SetError(r, "PrimoSDK_DiscInfoEx");
        return FALSE;
    }
    return TRUE;
}

BOOL CRododEngine::GetDiscInfo2(DWORD* pUnit, DWORD* pMediumType, DWORD* pMediumId, DWORD* pProtect,
                                DWORD* pMediumKind)
{
    DWORD r = PrimoSDK_DiscInfo2(m_dwHandle, pUnit, pMediumType, pMediumId, pProtect, pMediumKind, NULL);
    if (r != 0) {
        SetError(r, "PrimoSDK_DiscInfo2");
        return FALSE;
    }
    return TRUE;
}

// Unlike the two queries above, this one also makes the unit current. Asking about another drive
// during a write would therefore turn the status polling and the final unlocking to that drive.
BOOL CRododEngine::GetDiscInfo(DWORD* pUnit, DWORD* pMediumType, DWORD* pFormat, DWORD* pErasable,
                               DWORD* pSessions, DWORD* pUsed, DWORD* pFree)
{
    SetCurrentUnit(*pUnit);
    DWORD r = PrimoSDK_DiscInfo(m_dwHandle, pUnit, pMediumType, pFormat, pErasable, pSessions, pUsed, pFree);
    if (r != 0) {
        SetError(r, "PrimoSDK_DiscInfo");
        return FALSE;
    }
    return TRUE;
}

BOOL CRododEngine::GetDiscSpace(DWORD* pUnit, ULONGLONG* pFree, ULONGLONG* pUsed, ULONGLONG* pCapacity)
{
    DWORD used = 0, free = 0;
    if (!GetDiscInfo(pUnit, NULL, NULL, NULL, NULL, &used, &free))
        return FALSE;
    // Sectors of 2048 bytes, widened before the multiplication: 2295104 free sectors are
    // 4700372992 bytes, more than 32 bits hold.
    const ULONGLONG freeBytes = static_cast<ULONGLONG>(free) * 2048;
    const ULONGLONG usedBytes = static_cast<ULONGLONG>(used) * 2048;
    if (pFree != NULL)
        *pFree = freeBytes;
    if (pUsed != NULL)
        *pUsed = usedBytes;
    if (pCapacity != NULL)
        *pCapacity = freeBytes + usedBytes;
    return TRUE;
}

// Appends to the caller's array without clearing it. A failed query adds nothing and still counts
// as success, so an empty list means that no speeds are known.
BOOL CRododEngine::GetSpeedList(DWORD* pUnit, CDWordArray& speeds)
{
    DWORD buffer[24] = {};
    DWORD count = 0;
    if (PrimoSDK_GetDiscSpeedList(m_dwHandle, pUnit, 24, &count, buffer) != 0)
        return TRUE;
    for (DWORD i = 0; i < count && i < 24; ++i)
        speeds.Add(buffer[i]);
    return TRUE;
}

// Starts an image on one drive and drops the state of the previous operation. AddFile and
// WriteImage work on the image opened here.
BOOL CRododEngine::NewImage(DWORD unit, CString& volumeLabel, DWORD session, DWORD flags, DWORD swap,
                            CString& workPath)
{
    ResetState();
    SetCurrentUnit(unit);
    DWORD r;
    if (m_bStreamFileSystem) {
        // One element more than the conversion may fill, so the last one stays zero.
        wchar_t wide[257] = {};
        ::MultiByteToWideChar(CP_ACP, 0, volumeLabel, -1, wide, 256);
        r = PrimoSDK_NewImageWCS(m_dwHandle, m_arrCurrentUnits, wide, session, flags, swap, workPath);
    } else {
        r = PrimoSDK_NewImage(m_dwHandle, m_arrCurrentUnits, volumeLabel, session, flags, swap, workPath);
    }
    if (r != 0) {
        SetError(r, "PrimoSDK_NewImage");
        return FALSE;
    }
    m_bImageOpen = TRUE;
    return TRUE;
}

// Creates the folders of the image path from the top down, then adds the file. For \a\b\f.txt the
// folder part is \a\b, and the loop adds \a and then \a\b. A file directly in the root skips the
// loop.
BOOL CRododEngine::AddFile(CString& imagePath, CString& sourcePath)
{
    const int last = imagePath.ReverseFind('\\');
    const CString folder = last > 0 ? imagePath.Left(last) : CString();
    if (folder.GetLength() > 1) {
        int pos = 1;
        while (pos <= folder.GetLength()) {
            int next = folder.Find('\\', pos);
            if (next < 0)
                next = folder.GetLength();
            DWORD r = PrimoSDK_AddFolder(m_dwHandle, folder.Left(next));
            // Code 6 means the entry already exists, which is normal here: files in the same
            // folder add that folder again.
            if (r != 0 && r != 6) {
                m_csLastError = "Failed to add folder";
                return FALSE;
            }
            pos = next + 1;
        }
    }
    DWORD r = PrimoSDK_AddFile(m_dwHandle, imagePath, sourcePath);
    if (r != 0 && r != 6) {
        m_csLastError = "Failed to add file";
        return FALSE;
    }
    return TRUE;
}

void CRododEngine::LockUnits(DWORD* pUnits, BOOL bLock)
{
    for (DWORD* p = pUnits; *p != kEndOfUnits; ++p) {
        if (bLock) {
            // The lock is requested only after the test call has succeeded; if it does not, the
            // other two locks are still requested.
            if (PrimoSDK_UnitVxBlock(m_dwHandle, p, kBlockTest, m_csOwnerName) == 0)
                PrimoSDK_UnitVxBlock(m_dwHandle, p, kLock, m_csOwnerName);
            PrimoSDK_UnitAIN(m_dwHandle, p, kLock);
            PrimoSDK_UnitLock(m_dwHandle, p, kLock);
        } else {
            PrimoSDK_UnitAIN(m_dwHandle, p, kUnlock);
            PrimoSDK_UnitLock(m_dwHandle, p, kUnlock);
        }
    }
    // A second pass, so the block on a drive is lifted only after the other two locks are off on
    // all listed drives.
    if (!bLock) {
        for (DWORD* p = pUnits; *p != kEndOfUnits; ++p)
            PrimoSDK_UnitVxBlock(m_dwHandle, p, kUnlock, m_csOwnerName);
    }
}

// Releases the drives after a finished operation. The unit lock has to go before the medium is
// moved, as a locked drive would hold the disc; the remaining two are released once the move has
// been requested.
void CRododEngine::ReleaseUnits(BOOL bEject)
{
    for (DWORD* p = m_arrCurrentUnits; *p != kEndOfUnits; ++p) {
        PrimoSDK_UnitLock(m_dwHandle, p, kUnlock);
        PrimoSDK_MoveMedium(m_dwHandle, p, bEject ? kMoveEject : kMoveAfterWrite);
    }
    for (DWORD* p = m_arrCurrentUnits; *p != kEndOfUnits; ++p) {
        PrimoSDK_UnitAIN(m_dwHandle, p, kUnlock);
        PrimoSDK_UnitVxBlock(m_dwHandle, p, kUnlock, m_csOwnerName);
    }
}

// Resets the record for a new phase; mode 3 marks a verify, 0 a write. Uses the first current
// unit, so SetCurrentUnit must have run.
void CRododEngine::StartProgress(BOOL bVerify)
{
    CDiscProgressInfo& r = m_Progress;
    r.dwTotal = 0;
    r.dwCurrent = 0;
    r.dwSpeed = m_dwSpeed;
    r.dwUnit = m_arrCurrentUnits[0];
    r.dwStartTime = static_cast<DWORD>(Now());
    r.dwMode = bVerify ? 3 : 0;
    r.dwPercent = 0;
    r.dwMeasureTime = 0;
    r.dwMeasureSectors = 0;
    r.dwEstimate = 0;
    r.dwRemaining = 0;
    DWORD unit = m_arrCurrentUnits[0];
    DWORD r1 = PrimoSDK_DiscInfo(m_dwHandle, &unit, NULL, NULL, NULL, NULL, NULL, NULL);
    if (r1 != 0) {
        SetError(r1, "PrimoSDK_DiscInfo");
        return;
    }
    DWORD kind = 0;
    DWORD r2 = PrimoSDK_DiscInfo2(m_dwHandle, &unit, NULL, NULL, NULL, &kind, NULL);
    if (r2 != 0) {
        SetError(r2, "PrimoSDK_DiscInfo2");
        return;
    }
    // Selects the 1x rate and the fixed extra time in the later estimates.
    r.dwMediumKind = kind;
}

// Writes the image prepared by NewImage and AddFile, and verifies it on request. The image is
// closed on success and on failure alike, so another attempt has to begin with NewImage. Blocks
// until the operation ends, while messages keep being handled.
BOOL CRododEngine::WriteImage(DWORD unit, BOOL bVerify)
{
    CTraceScope scope(theGlobals.m_pLogger, "CRododEngine::WriteImage");
    SetCurrentUnit(unit);
    LockUnits(m_arrCurrentUnits, TRUE);
    m_nOperation = opWrite;
    m_bBusy = TRUE;
    m_nExtraTicks = 0;
    m_dwWriteMethod = kWriteMethod;
    ::Sleep(m_nStartDelay);

    StartProgress(FALSE);
    DWORD size = 0;
    DWORD r = PrimoSDK_WriteImage(m_dwHandle, m_dwWriteFlags | kWriteMethod, m_dwSpeed, &size);
    if (r != 0) {
        m_bBusy = FALSE;
        SetError(r, "PrimoSDK_WriteImage");
        PrimoSDK_CloseImage(m_dwHandle);
        LockUnits(m_arrCurrentUnits, FALSE);
        m_dwWriteMethod = 0;
        return FALSE;
    }
    WaitForCompletion();

    // A cancelled or failed write is not verified; it goes straight on to the release and the
    // result.
    if (bVerify && !m_bAbort && !m_bDriveError) {
        m_nOperation = kOpVerify;
        StartProgress(TRUE);
        r = PrimoSDK_VerifyImage(m_dwHandle, m_dwSpeed);
        if (r != 0) {
            SetError(r, "PrimoSDK_VerifyImage");
            PrimoSDK_CloseImage(m_dwHandle);
            LockUnits(m_arrCurrentUnits, FALSE);
            m_dwWriteMethod = 0;
            return FALSE;
        }
        // SetDone cleared this at the end of the write; without setting it again the wait would
        // return at once.
        m_bBusy = TRUE;
        WaitForCompletion();
        m_nOperation = opWrite;
    }

    ReleaseUnits(FALSE);
    DWORD current = 0, total = 0;
    DWORD s = PrimoSDK_RunningStatus(m_dwHandle, kStatusPoll, &current, &total);
    BOOL ok = FALSE;
    // The order decides what is reported: a drive error seen while polling wins over an abort, and
    // an abort over the final SDK status.
    if (m_bDriveError) {
        m_csLastError.Format("Error reported from drive: SC/SQ=%.2x/%.2x\n", static_cast<unsigned>(m_dwSC),
                             static_cast<unsigned>(m_dwSQ));
        m_bDriveError = FALSE;
    } else if (m_bAbort) {
        // The user's abort: the text of the last error stays.
    } else if (s == 0) {
        ok = TRUE;
    } else {
        SetError(s, "PrimoSDK_RunningStatus");
    }
    PrimoSDK_CloseImage(m_dwHandle);
    m_bImageOpen = FALSE;
    m_dwWriteMethod = 0;
    return ok;
}

BOOL CRododEngine::EraseDisc(DWORD unit, BOOL bSecondMode)
{
    CTraceScope scope(theGlobals.m_pLogger, "CRododEngine::EraseDisc");
    SetCurrentUnit(unit);
    LockUnits(m_arrCurrentUnits, TRUE);
    // Has to stand before the lines below, since it clears the busy flag, the operation and the
    // tick count that they set. The unit list survives it.
    ResetState();
    m_bBusy = TRUE;
    m_nOperation = opErase;
    // The erase must be seen as no longer running on four polls: three count this down to 0, and
    // the fourth calls SetDone.
    m_nExtraTicks = 3;
    DWORD r = PrimoSDK_EraseMedium(m_dwHandle, &unit, bSecondMode ? 2 : 1);
    if (r != 0) {
        m_bBusy = FALSE;
        SetError(r, "PrimoSDK_EraseMedium");
        LockUnits(m_arrCurrentUnits, FALSE);
        return FALSE;
    }
    WaitForCompletion();
    // Ejects the disc after the erase, unlike WriteImage, which passes FALSE.
    ReleaseUnits(TRUE);
    DWORD current = 0, total = 0;
    DWORD s = PrimoSDK_RunningStatus(m_dwHandle, kStatusPoll, &current, &total);
    if (s != 0) {
        SetError(s, "PrimoSDK_RunningStatus");
        return FALSE;
    }
    return TRUE;
}

// Keeps the thread in its own message loop until m_bBusy falls. The progress window has to answer
// the timer with UpdateProgress, because that is where the end of the operation is found.
void CRododEngine::WaitForCompletion()
{
    if (m_hWndProgress != NULL)
        ::SetTimer(m_hWndProgress, kDiscTimerId, m_nTimerPeriod, NULL);
    // Sleeps until a message comes (the timer's at the latest) instead of
    // spinning on an empty queue.
    while (m_bBusy) {
        MSG msg;
        // The flag is tested before each message is taken, so what arrives after the end stays in
        // the queue for the outer loop.
        while (m_bBusy && ::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Kept for the thread's own loop; the operation is given up.
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                Abort();
                // Called directly, since no further timer message will be handled here: with
                // m_bAbort set, it passes the abort to the SDK.
                UpdateProgress();
                return;
            }
            if (m_hWndProgress != NULL && ::IsDialogMessageA(m_hWndProgress, &msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        if (m_bBusy)
            ::MsgWaitForMultipleObjects(0, NULL, FALSE, m_nTimerPeriod, QS_ALLINPUT);
    }
}

// Stops the timer as well as the wait, so the window gets no new ticks for a finished operation.
void CRododEngine::SetDone()
{
    if (m_hWndProgress != NULL)
        ::KillTimer(m_hWndProgress, kDiscTimerId);
    m_bBusy = FALSE;
}

// One poll: reads the status, looks for drive errors, reports progress and detects the end. Does
// nothing before Initialize has created the lock.
void CRododEngine::UpdateProgress()
{
    if (!m_bLockCreated)
        return;
    ::EnterCriticalSection(&m_cs);
    {
        // The inner block ends the trace scope before the lock is left.
        CTraceScope scope(theGlobals.m_pLogger, "CRododEngine::UpdateProgress");
        DWORD current = 0, total = 0;
        DWORD s = PrimoSDK_RunningStatus(m_dwHandle, m_bAbort ? kStatusAbort : kStatusPoll, &current, &total);
        for (DWORD* p = m_arrCurrentUnits; *p != kEndOfUnits; ++p) {
            DWORD command = 0, sense = 0, asc = 0, ascq = 0;
            // The error stays noted over later polls, even if the drive answers normally again;
            // WriteImage evaluates it at the end.
            if (PrimoSDK_UnitStatus(m_dwHandle, p, &command, &sense, &asc, &ascq) != 0) {
                m_dwSC = asc;
                m_dwSQ = ascq;
                m_bDriveError = TRUE;
            }
        }
        // An erase reports no progress here, and the test of total keeps the percentage from
        // dividing by zero.
        if (m_nOperation != opErase && total > 0) {
            UpdateProgressRecord(m_Progress, current, total);
            if (m_hWndProgress != NULL)
                ::SendMessageA(m_hWndProgress, WM_DISC_PROGRESS, 0, reinterpret_cast<LPARAM>(&m_Progress));
        }
        if (s != PRIMOSDK_RUNNING) {
            if (m_nExtraTicks > 0)
                --m_nExtraTicks;
            else
                SetDone();
        }
    }
    ::LeaveCriticalSection(&m_cs);
}

// Sets flags only: the wait ends through m_bBusy, and the SDK learns of the abort from an
// UpdateProgress call made while m_bAbort is set. The flag stays until ResetState.
void CRododEngine::Abort()
{
    m_bAbort = TRUE;
    m_bBusy = FALSE;
}

// Time for the given sectors at the record's current speed, plus fixed extra time for the medium
// kind; -1 if no speed is known. Divisions drop the remainder. Kind 514 at 16x with 300000 sectors
// gives 250 + 7 + 12 = 269 seconds.
int CRododEngine::EstimateSeconds(DWORD sectors) const
{
    const long long s = m_Progress.dwSpeed;
    if (s == 0)
        return -1;
    const long long n = sectors;
    long long seconds;
    switch (m_Progress.dwMediumKind) {
    case 514: case 515: case 530: case 531:
        seconds = n / (75 * s) + 115 / s + 12;
        break;
    case 516: {
        long long t = n / (638 * s);
        if (t > 660 / s) {
            seconds = t + 70 / s + 82 / s;
        } else {
            // Can fall below zero, hence the clamp: at 1x with t = 300 it is 600 - 660 = -60,
            // which counts as 0 and leaves 82 seconds.
            long long head = 2 * t - 660 / s;
            seconds = (head > 0 ? head : 0) + 82 / s;
        }
        break;
    }
    case 517:
        seconds = n / (638 * s);
        break;
    case 518:
        seconds = n / (638 * s) + 6 / s;
        break;
    case 519:
        seconds = n / (675 * s) + 110 / s;
        break;
    case 521:
        seconds = n / (675 * s) + 11 / s;
        break;
    case 528:
        seconds = n / (675 * s) + 25 / s;
        break;
    default:
        seconds = n / (75 * s);
        break;
    }
    return static_cast<int>(seconds);
}

// Updates percentage, speed and remaining time from one poll. The modes run from 0 to 2 for a
// write, while 3, a verify, is never changed here. The caller guarantees a total above 0.
void CRododEngine::UpdateProgressRecord(CDiscProgressInfo& r, DWORD current, DWORD total)
{
    const DWORD now = static_cast<DWORD>(Now());
    r.dwTotal = total;
    r.dwCurrent = current;
    // The comparison keeps the unsigned subtraction from wrapping if the clock was set back.
    const DWORD elapsed = now > r.dwStartTime ? now - r.dwStartTime : 0;

    DWORD percent;
    if (r.dwMode == 3)
        percent = current > total ? 100 : (total == 0 ? 0 : static_cast<DWORD>(current * 100ULL / total));
    else
        percent = static_cast<DWORD>(current * 100ULL / total);
    // The percentage never moves back within a phase and stops at 98, so this record does not show
    // 100 even when the last sector is reached.
    if (percent < r.dwPercent)
        percent = r.dwPercent;
    r.dwPercent = percent > 98 ? 98 : percent;

    // The estimate covers the whole phase from its start: with 300 estimated and 120 elapsed, 180
    // remain.
    r.dwRemaining = r.dwEstimate > elapsed ? r.dwEstimate - elapsed : 0;

    if (current == 0)
        return;
    if (current >= total && r.dwMode != 3)
        r.dwMode = 2;
    // Too early for a usable rate. Dropping the measuring point makes the measurement start afresh
    // later.
    if (current < 1024) {
        if (r.dwMode != 3)
            r.dwMode = 0;
        r.dwMeasureTime = 0;
        r.dwMeasureSectors = 0;
        return;
    }
    // Near the end the speed is no longer measured. If current exceeds total, the unsigned
    // difference wraps to a huge value, which is why the second test is needed.
    if (total - current <= 1024 || current > total) {
        r.dwMeasureTime = 0;
        r.dwMeasureSectors = 0;
        return;
    }
    if (r.dwMeasureTime != 0) {
        // At least one second must have passed, which also keeps the division by seconds below
        // from being one by zero.
        if (now < r.dwMeasureTime + 1)
            return;
        // The rate of the last interval, not the average since the start.
        const DWORD seconds = now - r.dwMeasureTime;
        const DWORD moved = current > r.dwMeasureSectors ? current - r.dwMeasureSectors : 0;
        const DWORD perSecond = moved / seconds;
        const DWORD oneX = DvdOneX(r.dwMediumKind);
        DWORD rate;
        if (oneX != 0) {
            // Rounded to the nearest multiple: 5000 sectors per second at 638 for 1x give 5319 /
            // 638 = 8, where plain division would give 7.
            rate = (perSecond + oneX / 2) / oneX;
            if (rate == 0 && moved > 0)
                rate = 1;
        } else {
            rate = perSecond / 75;
        }
        // The old measuring point is kept, so the next poll measures over a longer interval.
        if (rate == 0)
            return;
        // Stored before the estimate, because EstimateSeconds reads the speed from the progress
        // record.
        r.dwSpeed = rate;
        if (r.dwMode == 3) {
            // A verify is estimated from the measured sector rate itself, with 5 seconds added; a
            // rate of 0 counts as 1 to avoid dividing by zero.
            r.dwEstimate = (total - current) / (perSecond > 0 ? perSecond : 1) + elapsed + 5;
        } else {
            int estimate = EstimateSeconds(total - current);
            if (estimate >= 0)
                r.dwEstimate = static_cast<DWORD>(estimate) + elapsed;
        }
        r.dwMeasureSectors = current;
        r.dwMeasureTime = now;
    } else if (current > 2048) {
        r.dwMeasureSectors = current;
        r.dwMeasureTime = now;
    }
}

// Blocks the calling thread, for up to tries times m_nReadyPoll milliseconds plus the SDK calls.
BOOL CRododEngine::WaitUntilReady(DWORD unit, int tries)
{
    for (int i = 0; i < tries; ++i) {
        if (PrimoSDK_UnitReady(m_dwHandle, &unit) == 0)
            return TRUE;
        ::Sleep(m_nReadyPoll);
    }
    return FALSE;
}

// Ejects or loads the disc. The result in pReady is written only after a successful load, so the
// caller should preset it; a failed move leaves its text in m_csLastError.
BOOL CRododEngine::MoveMedium(DWORD unit, BOOL bEject, BOOL bUseAIN, BOOL* pReady)
{
    BOOL bAIN = FALSE;
    if (bUseAIN)
        bAIN = PrimoSDK_UnitAIN(m_dwHandle, &unit, kLock) == 0;
    DWORD r = PrimoSDK_MoveMedium(m_dwHandle, &unit, bEject ? kMoveEject : kMoveLoad);
    if (r != 0)
        SetError(r, "PrimoSDK_MoveMedium");
    else if (!bEject && pReady != NULL)
        *pReady = WaitUntilReady(unit, 30);
    // Unlocks only what this call has locked itself.
    if (bAIN)
        PrimoSDK_UnitAIN(m_dwHandle, &unit, kUnlock);
    return TRUE;
}

// The SDK calls this as a plain function, so the object comes from s_pInstance; after Uninitialize
// or the destructor it is NULL and events are dropped.
void CRododEngine::OnDeviceState(DWORD event, DWORD unit)
{
    CRododEngine* pThis = s_pInstance;
    if (pThis == NULL)
        return;
    switch (event) {
    case 1:
        ::OutputDebugStringA("Media Removal\n");
        // The window may be gone by the time an event arrives. SendMessage holds the callback
        // until the window has handled it.
        if (pThis->m_hWndProgress != NULL && ::IsWindow(pThis->m_hWndProgress))
            ::SendMessageA(pThis->m_hWndProgress, WM_DISC_MEDIA_REMOVED, 0, static_cast<LPARAM>(unit));
        break;
    case 2:
        ::OutputDebugStringA("Media Arrival\n");
        // A new disc needs time to become readable, so the window is told only once the drive is
        // ready; after ten failed tries it hears nothing.
        if (pThis->WaitUntilReady(unit, 10) && pThis->m_hWndProgress != NULL && ::IsWindow(pThis->m_hWndProgress))
            ::SendMessageA(pThis->m_hWndProgress, WM_DISC_MEDIA_ARRIVED, 0, static_cast<LPARAM>(unit));
        break;
    case 5:
        ::OutputDebugStringA("Device Change\n");
        break;
    default:
        break;
    }
}
