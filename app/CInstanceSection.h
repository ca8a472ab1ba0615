// The memory that every running QXRST of this logon session shares: the
// instance counter, the argument text of the process that started last and
// the window of the running main dialog or Backup Monitor. A named file
// mapping in the session's own namespace, so that other users' and other
// sessions' programs neither see nor disturb it.
#pragma once
#include <windows.h>

#pragma pack(push, 4)
struct QXR_SHARED_SECTION
{
    volatile LONG s_nInstanceCount;  // running processes of the program
    char s_szCommandLine[260];       // zero-terminated
    DWORD s_hMainWnd;                // window handles are 32-bit values on every Windows
};
#pragma pack(pop)
static_assert(sizeof(QXR_SHARED_SECTION) == 0x10C, "the layout is shared between processes");

class CInstanceSection
{
public:
    // Opens (or creates, zero-filled) the section. The name may be changed
    // by the environment variable QX_INSTANCE_SECTION so that tests run beside
    // a real instance.
    CInstanceSection();
    ~CInstanceSection();
    CInstanceSection(const CInstanceSection&) = delete;
    CInstanceSection& operator=(const CInstanceSection&) = delete;

    BOOL IsOpen() const { return m_pData != NULL; }
    LONG Increment();
    LONG Decrement();
    LONG GetCount() const;

    CString GetCommandLine() const;
    // FALSE when the text does not fit (the buffer then holds it cut short;
    // callers keep the full text themselves).
    BOOL SetCommandLine(const CString& text);
    void ClearCommandLine();

    // The run lock: held by the one instance of the session that runs (the
    // others wait in the relay dialog). The system frees it when its holder
    // ends in any way, a crash included, so nobody waits for a dead instance.
    // TRUE when this thread holds it now.
    BOOL TryTakeRunLock();
    void ReleaseRunLock();

    HWND GetMainWnd() const;
    void SetMainWnd(HWND hWnd);

    static CString GetSectionName();

private:
    HANDLE m_hMapping;
    HANDLE m_hRunLock;  // named mutex beside the section
    BOOL m_bRunLockHeld;
    QXR_SHARED_SECTION* m_pData;
    QXR_SHARED_SECTION m_Fallback;  // used when the mapping cannot be had
};

// The section of this process.
CInstanceSection& GetInstanceSection();
