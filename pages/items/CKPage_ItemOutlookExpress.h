// The Outlook Express item pages: one backup page per identity of this
// computer and one restore page per identity found in the archive, each bound
// to its identity. The backup page shows the identity's mail folders and
// settings with the size of what is ticked, its estimate, and looks into a
// folder file; the restore page extracts or views single folder files and
// chooses the identity of this computer that receives the restore.
#pragma once
#include "CKPageItem.h"

#include "CQuickRestoreMgr.h"

class CDataOEIdentity;

class CKPage_ItemOutlookExpress : public CKPageItem
{
public:
    enum { kCategory = 1 };

    CKPage_ItemOutlookExpress();

    void SetIdentity(CDataOEIdentity* pIdentity);
    BOOL FillIdentityTree();
    CDataOEIdentity* GetIdentity() const { return m_pIdentity; }

    // View E-mails and File Information follow the caret: on for a mail folder.
    void UpdateFolderButtons();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSetActive() override;
    BOOL CreateTree() override;
    void FillSelection() override;
    void AddTotals(ULONGLONG& size, int& count) override;
    CString TotalsName() const override;
    BOOL TotalsFollowSelectAll() const override { return TRUE; }

    afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnViewEmails();
    afx_msg void OnFileInformation();
    DECLARE_MESSAGE_MAP()

    CString m_strSize;
    CString m_strEstimate;
    CImageButton m_btnView;
    CImageButton m_btnInfo;
    CDataOEIdentity* m_pIdentity;
    BOOL m_bFilled;
};

class CKPage_ItemOutlookExpressRes : public CKPageItem
{
public:
    CKPage_ItemOutlookExpressRes();

    void SetIdentity(CDataOEIdentity* pIdentity);
    BOOL FillIdentityTree();
    CDataOEIdentity* GetIdentity() const { return m_pIdentity; }
    CQuickRestoreMgr& GetQuickRestore() { return m_restore; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL IsRestorePage() const override { return TRUE; }
    BOOL CreateTree() override;
    void FillSelection() override;

    afx_msg void OnSelectIdentity();
    afx_msg void OnExtract();
    afx_msg void OnViewEmails();
    DECLARE_MESSAGE_MAP()

    // Extracts the archived entry into the folder (empty: the work folder)
    // and waits, with the messages flowing, until the worker is done; the
    // extracted file, or "" when nothing came out.
    CString ExtractEntry(CObjectInfo* pEntry, const CString& folder);
    CObjectInfo* CaretEntry(HTREEITEM* phItem = NULL);
    void ShowTarget();

    CImageButton m_btnView;
    CImageButton m_btnSelect;
    CQuickRestoreMgr m_restore;
    CDataOEIdentity* m_pIdentity;
    BOOL m_bFilled;
};

// The pages' entries in the data views' tables.
void RegisterOutlookExpressPages();
