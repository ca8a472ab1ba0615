// Check-box tree that fills an item's children on its first expansion. While
// a fill runs on the window's thread, a "Loading..." child stands in for the
// children and a short-lived loading thread calls OnLoadProgress, so that a
// subclass can draw progress although the window's message loop is blocked.
// Item data, when set, points at a record based on CObArray (the subclass's
// folder record): its elements count as content.
#pragma once
#include "CItemsTreeWnd.h"

#include <atomic>

#include "ScopedHandle.h"

class CLazyTreeCtrl : public CItemsTreeWnd
{
public:
    CLazyTreeCtrl();
    ~CLazyTreeCtrl() override;

    // Fills an item again (the root for TVI_ROOT); nothing for an item whose
    // child flag is not set.
    void RefreshItem(HTREEITEM hItem);
    void RefreshRoot();
    BOOL IsItemEmpty(HTREEITEM hItem) const;
    void DeleteChildren(HTREEITEM hItem);

    // Progress reports for the fill code; they wake the loading thread.
    void SetProgress(int nTotal, int nDone);
    void AddProgress(int n);

    // Hooks. OnLoadProgress runs on the loading thread: it must return
    // promptly, send nothing to the tree and draw on a client DC only.
    virtual void OnLoadStart(HTREEITEM hPlaceholder);
    virtual void OnLoadProgress(BOOL bFromStartEvent, int nTotal, int nDone);
    virtual void OnLoadEnd();
    virtual BOOL ReloadOnExpand(HTREEITEM hItem);  // TRUE: delete and fill again
    virtual BOOL PopulateItem(HTREEITEM hItem);    // TRUE: update the item's child flag
    virtual BOOL OnItemPopulated(HTREEITEM hItem);

    BOOL m_bShowLoading;  // show the placeholder and paint its icon area while loading

protected:
    afx_msg void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    void PrepareItem(HTREEITEM hItem);
    void FillItem(HTREEITEM hItem);
    void StartLoadingThread();
    void StopLoadingThread();
    void PaintLoadingIcon();
    static bool IsRoot(HTREEITEM hItem);
    static DWORD WINAPI LoadingThreadProc(LPVOID pParam);

    CScopedKernelHandle m_hLoadingThread;
    CScopedKernelHandle m_hStartEvent;
    CScopedKernelHandle m_hProgressEvent;
    std::atomic<BOOL> m_bStopLoading;
    CString m_strLoading;
    // Written on the window's thread, read on the loading thread; a report
    // may be seen late, never blocks.
    std::atomic<int> m_nDone;
    std::atomic<int> m_nTotal;
    HTREEITEM m_hLoadingItem;
    HTREEITEM m_hPendingItem;
};
