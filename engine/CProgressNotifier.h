// Follows the archive layer's actions for the window that shows a run.
// Nothing is sent while no window is attached. The windows that receive
// WM_ENGINE_PROGRESS read the fields below directly.
#pragma once
#include <windows.h>
#include <afx.h>

#include "CEventEx.h"

class CWnd;
class CBackupManager;

class CProgressNotifier
{
public:
    // The archive layer's kinds of action, as bits.
    enum ActionKind {
        kAdd = 0x1,
        kAddTemp = 0x2,
        kAddStored = 0x4,
        kExtract = 0x8,
        kDeleteCount = 0x10,
        kDelete = 0x20,
        kTest = 0x40,
        kSaveDirectory = 0x80,
        kCopy = 0x100,
        kRename = 0x200,
        kReplace = 0x400,
    };
    // Sub-actions run inside another action and do not move the run's count.
    static const int kSubActionMask = kAddTemp | kAddStored | kDeleteCount | kReplace;
    // Actions whose progress is shown against their own total, not the run's.
    static const int kOwnRangeMask = kDelete | kRename;

    CProgressNotifier();
    virtual ~CProgressNotifier();
    CProgressNotifier(const CProgressNotifier&) = delete;
    CProgressNotifier& operator=(const CProgressNotifier&) = delete;

    // WM_ENGINE_NOTIFY with a status code; 0 when no window is attached.
    LRESULT SendNotify(int code, LPARAM value);
    // The same as a sent message, in the same order among the sent ones, but
    // without waiting for the receiver: for a note a run gives on every file
    // whose answer nobody reads and on which nobody stops the run.
    void TellNotify(int code, LPARAM value);
    void PostNotify(int code, LPARAM value);
    // A note with a path that a run gives on every file, for a receiver that
    // reads the text while it handles the note. The worker does not wait for
    // each: the text is copied into a ring of slots, and only every
    // kNoteSyncEvery-th note is sent and waited for. Its answer means the
    // window has handled all notes before it (sent messages are handled in
    // order), so a slot is never rewritten while the window may still read it.
    void NoteFile(int code, LPCSTR lpszPath);
    // Every n-th note waits (1: each one), for a receiver that stops the run
    // on a note and must have stopped it before the worker goes on; at most
    // half the ring, so a slot is never rewritten unread.
    void SetNoteSyncEvery(UINT n) { m_nNoteSyncEvery = n < 1 ? 1 : (n > kNoteSlots / 2 ? kNoteSlots / 2 : n); }
    // A note whose newest value is all the receiver shows (the item number,
    // the file being restored): the first of a run or of a progress range goes
    // out at once, later ones at most every note interval; the one held back
    // goes out when the interval has passed on a progress step, before any
    // other note of the run, or when the run finishes. A note with a path
    // goes through the ring as NoteFile's do.
    void NoteLatest(int code, LPARAM value);
    void NoteLatestFile(int code, LPCSTR lpszPath);
    // 0 sends every note at once, for a receiver that acts on each one.
    static const DWORD kNoteInterval = 40;
    void SetNoteInterval(DWORD ms) { m_dwNoteInterval = ms; }
    void PostProgress(BYTE code);
    // Points the notes at a window (NULL: none). A window this thread has an
    // object for is reached through it; any other through an object the
    // notifier keeps, never a temporary one of the handle map: that one is
    // freed when its thread idles, and a prompt's modal loop on the worker
    // idles too, which left the rest of the run's notes going nowhere.
    void SetWindow(HWND hWnd);

    // A new run forgets a stop given before it; called by the operation that
    // starts a worker, before the thread runs.
    void StartRun()
    {
        m_evStop.Reset();
        m_bLatestHeld = FALSE;
        m_bLatestFresh = TRUE;
    }
    // Starts the overall progress again (each volume does). The stop event
    // is left as it is, so a stop given in between is not lost.
    void Reset(ULONGLONG ullRunTotal);
    void SetRunning() { m_evRunning.Set(); }
    // Ends a run: the running event is reset and a last WM_ENGINE_PROGRESS
    // carries the code. Returns the last action kind (the add variants as 1).
    int Finish(int nUnused, BYTE code);
    // FALSE when the run is to stop.
    BOOL AddProgress(ULONGLONG ullBytes);

    // Callbacks of the archive layer.
    virtual BOOL OnProgress(ULONGLONG ullBytes) { return AddProgress(ullBytes); }
    virtual void BeginAction(LPCSTR lpszFileInArchive, LPCSTR lpszExternalFile);
    virtual void SetActionTotal(ULONGLONG ullTotal) { m_ullActionTotal = ullTotal; }
    virtual void EndAction();
    virtual BOOL AddActionBytes(ULONGLONG ullBytes);

    CString m_strFileInArchive;
    int m_nActionKind;
    CString m_strExternalFile;
    ULONGLONG m_ullActionTotal;
    ULONGLONG m_ullActionDone;
    BYTE m_bRangeChanged;
    ULONGLONG m_ullRunDone;
    ULONGLONG m_ullRunTotal;
    CBackupManager* m_pOwner;
    CEventEx m_evRunning;
    CEventEx m_evStop;
    CWnd* m_pWnd;

private:
    // Running progress is posted at most this often (ms).
    static const DWORD kProgressInterval = 40;
    DWORD m_dwLastProgressPost = 0;
    static const UINT kNoteSlots = 64;
    static const UINT kNoteSyncEvery = kNoteSlots / 2;
    CString m_strNotes[kNoteSlots];
    CWnd* m_pHandleWnd;  // stands for a window by its handle only
    UINT m_nNotes = 0;
    UINT m_nNoteSyncEvery = kNoteSyncEvery;
    // The note held back by NoteLatest, and when the last one went out.
    void SendLatest(int code, LPARAM value, BOOL bPath, LPCSTR lpszPath);
    void FlushLatest();
    DWORD m_dwNoteInterval = kNoteInterval;
    DWORD m_dwLastLatest = 0;
    BOOL m_bLatestFresh = TRUE;
    BOOL m_bLatestHeld = FALSE;
    int m_nHeldCode = 0;
    LPARAM m_lHeldValue = 0;
    BOOL m_bHeldPath = FALSE;
    CString m_strHeldPath;
};
