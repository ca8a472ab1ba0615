/*
 * Shares a small block of memory between the instances in one Windows session: their count, a
 * command text and the main window's handle. A named mutex beside it serves as the run lock. If
 * the block cannot be mapped, the accessors work on a zeroed private copy, so callers need no
 * error path but share nothing. GetInstanceSection creates the single object on first use.
 */
#include <afx.h>

#include "CInstanceSection.h"

#include <string.h>

namespace {

const char kSectionName[] = "Local\\QXRST_InstanceSection";

}  // namespace

CInstanceSection::CInstanceSection() : m_hMapping(NULL), m_hRunLock(NULL), m_bRunLockHeld(FALSE), m_pData(NULL)
{
    memset(&m_Fallback, 0, sizeof(m_Fallback));
    // Default security: only this user's processes may open it.
    m_hMapping = ::CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, sizeof(QXR_SHARED_SECTION),
                                      GetSectionName());
    // The first instance gets zero-filled memory; later ones open the same block and find its
    // contents as they are.
    if (m_hMapping != NULL)
        m_pData = static_cast<QXR_SHARED_SECTION*>(
            ::MapViewOfFile(m_hMapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(QXR_SHARED_SECTION)));
    m_hRunLock = ::CreateMutexA(NULL, FALSE, GetSectionName() + "_Run");
}

CInstanceSection::~CInstanceSection()
{
    if (m_pData != NULL)
        ::UnmapViewOfFile(m_pData);
    if (m_hMapping != NULL)
        ::CloseHandle(m_hMapping);
    ReleaseRunLock();
    if (m_hRunLock != NULL)
        ::CloseHandle(m_hRunLock);
}

BOOL CInstanceSection::TryTakeRunLock()
{
    // A mutex counts repeated waits by its owner; without this check one ReleaseRunLock would not
    // free it. Ownership belongs to the thread, so the taking thread must also release it.
    if (m_bRunLockHeld)
        return TRUE;
    if (m_hRunLock == NULL)
        return TRUE;  // nothing to queue on: run rather than wait for ever
    // WAIT_ABANDONED: the holder ended without releasing it (a crash).
    DWORD result = ::WaitForSingleObject(m_hRunLock, 0);
    m_bRunLockHeld = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    return m_bRunLockHeld;
}

void CInstanceSection::ReleaseRunLock()
{
    if (m_bRunLockHeld && m_hRunLock != NULL)
        ::ReleaseMutex(m_hRunLock);
    m_bRunLockHeld = FALSE;
}

CString CInstanceSection::GetSectionName()
{
    char name[MAX_PATH] = "";
    DWORD n = ::GetEnvironmentVariableA("QX_INSTANCE_SECTION", name, sizeof(name));
    // 0 means unset or empty, and a result of the buffer's size or more means the name did not
    // fit.
    if (n == 0 || n >= sizeof(name))
        return kSectionName;
    return CString("Local\\") + name;
}

LONG CInstanceSection::Increment()
{
    QXR_SHARED_SECTION* p = m_pData != NULL ? m_pData : &m_Fallback;
    return ::InterlockedIncrement(&p->s_nInstanceCount);
}

LONG CInstanceSection::Decrement()
{
    QXR_SHARED_SECTION* p = m_pData != NULL ? m_pData : &m_Fallback;
    return ::InterlockedDecrement(&p->s_nInstanceCount);
}

LONG CInstanceSection::GetCount() const
{
    const QXR_SHARED_SECTION* p = m_pData != NULL ? m_pData : &m_Fallback;
    return p->s_nInstanceCount;
}

CString CInstanceSection::GetCommandLine() const
{
    const QXR_SHARED_SECTION* p = m_pData != NULL ? m_pData : &m_Fallback;
    // One byte longer than the shared field, so the copy is terminated even if the field is not.
    char text[sizeof(p->s_szCommandLine) + 1];
    memcpy(text, p->s_szCommandLine, sizeof(p->s_szCommandLine));
    text[sizeof(p->s_szCommandLine)] = '\0';
    return text;
}

BOOL CInstanceSection::SetCommandLine(const CString& text)
{
    QXR_SHARED_SECTION* p = m_pData != NULL ? m_pData : &m_Fallback;
    lstrcpynA(p->s_szCommandLine, text, sizeof(p->s_szCommandLine));
    // FALSE when the text was cut: one byte of the field goes to the terminator.
    return text.GetLength() < static_cast<int>(sizeof(p->s_szCommandLine));
}

void CInstanceSection::ClearCommandLine()
{
    QXR_SHARED_SECTION* p = m_pData != NULL ? m_pData : &m_Fallback;
    memset(p->s_szCommandLine, 0, sizeof(p->s_szCommandLine));
}

HWND CInstanceSection::GetMainWnd() const
{
    const QXR_SHARED_SECTION* p = m_pData != NULL ? m_pData : &m_Fallback;
    return static_cast<HWND>(ULongToHandle(p->s_hMainWnd));
}

void CInstanceSection::SetMainWnd(HWND hWnd)
{
    QXR_SHARED_SECTION* p = m_pData != NULL ? m_pData : &m_Fallback;
    // Window handles carry 32 significant bits, so 32-bit and 64-bit processes can share this
    // field.
    p->s_hMainWnd = HandleToULong(hWnd);
}

CInstanceSection& GetInstanceSection()
{
    static CInstanceSection section;
    return section;
}
