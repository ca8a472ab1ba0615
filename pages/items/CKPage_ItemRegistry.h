// The registry item pages. The backup page edits the job's choice between
// the whole registry and a list of keys picked in the registry browser; it
// writes the job's fields on every change. The restore page lists the
// archive's registry files, opens one in notepad or exports it to a .reg
// file of the user's choosing.
#pragma once
#include "CKPageItem.h"

class CObjectInfo;

class CKPage_ItemRegistry : public CKPageItem
{
public:
    enum { kType = 43, kModeWhole = 0, kModeKeys = 1 };

    CKPage_ItemRegistry();

    void OnSetActive() override;

    int m_nMode;
    // Rows added while the key browser runs, in the order added.
    CDWordArray m_arrAddedRows;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void FillSelection() override;
    void AddListColumns(CCheckListCtrl& list) override;

    afx_msg void ShowForMode();
    afx_msg void OnAddKeys();
    afx_msg void OnRemoveKey();
    afx_msg void OnClearKeys();
    afx_msg LRESULT OnKeyAdded(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    void DeleteRow(int row);

    CImageButton m_btnAdd;
    CImageButton m_btnRemove;
    CImageButton m_btnClear;
};

class CKPage_ItemRegistryRes : public CKPageItem
{
public:
    CKPage_ItemRegistryRes();

    // The Export button's work once the file is chosen: the row's registry
    // file replaces the chosen file, and no other file of its folder is
    // written. FALSE after a failure, which has been shown.
    BOOL ExportRow(int row, const CString& chosenPath);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL IsRestorePage() const override { return TRUE; }
    void FillSelection() override;
    void AddListColumns(CCheckListCtrl& list) override;

    afx_msg void OnViewKey();
    afx_msg void OnExportKey();
    DECLARE_MESSAGE_MAP()

    CObjectInfo* SelectedEntry(int* pRow);

    CImageButton m_btnView;
    CImageButton m_btnExport;
};

// The pages' entries in the data views' tables.
void RegisterRegistryPages();
