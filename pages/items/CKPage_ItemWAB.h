// The address book item pages: no selection, the file itself. The backup page
// shows where the address book is and opens it or its folder; the restore page
// names the stored file, opens a copy of it in the address book program and
// holds the choice of keeping the existing book as ".xbak".
#pragma once
#include "CKPageItem.h"

class CKPage_ItemWAB : public CKPageItem
{
public:
    enum { kCategory = 9 };

    CKPage_ItemWAB();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void FillSelection() override;
    void AddTotals(ULONGLONG& size, int& count) override;

    afx_msg void OnOpen();
    afx_msg void OnFolder();
    DECLARE_MESSAGE_MAP()

    CString m_strPath;
    CImageButton m_btnOpen;
    CImageButton m_btnFolder;
};

class CKPage_ItemWABRes : public CKPageItem
{
public:
    CKPage_ItemWABRes();

    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL IsRestorePage() const override { return TRUE; }
    void FillSelection() override;

    afx_msg void OnView();
    afx_msg void OnSaveBackup();
    DECLARE_MESSAGE_MAP()

    CString m_strBackedUp;
    BOOL m_bSaveBackup = FALSE;
    CImageButton m_btnView;
};

void RegisterWABPages();
