// Lists the messages of one Outlook Express folder file of a backup, shows
// the chosen one and saves chosen messages as .eml files. The file is read
// with the folder-file reader, which refuses anything the file cannot back.
#pragma once
#include <afxwin.h>

#include <vector>

#include "CResizableDialog.h"

class CCheckListCtrl;
class CHtmlCtrl;

class CDlg_ViewFolderEmails : public CResizableDialog
{
public:
    explicit CDlg_ViewFolderEmails(CWnd* pParent = NULL);
    ~CDlg_ViewFolderEmails() override;

    void SetFolderFile(CString path) { m_strFolderFile = path; }
    CString m_strFolderName;
    CString m_strFileName;
    CString m_strFileSize;
    CString m_strMessageCount;

    CCheckListCtrl* GetList() const { return m_pList; }
    // The messages the header counts, once the reader has accepted the tree.
    int GetMessageCount() const { return m_nMessageCount; }
    const CString& GetPreviewPath() const { return m_strPreviewPath; }

    // The name a subject gives its file: characters a file name cannot hold,
    // '"' and control characters dropped; a reserved device name or an empty
    // one gets "_" in front. One message: its extension becomes ".eml";
    // several: ".eml" is added unless it is there.
    static CString MessageFileName(CString subject, BOOL bSeveral);
    // The selected rows: one into the file path, several into the folder
    // (each under a name not yet taken). Messages that could not be read or
    // written are named in one message afterwards.
    void SaveSelected(const CString& target);
    // TRUE when written, or when the message has no text (nothing written).
    BOOL SaveMessage(CString path, int index);
    void PreviewMessage(int index);

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnClose();
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSave();
    afx_msg void OnPrint();
    afx_msg void OnPrintPreview();
    DECLARE_MESSAGE_MAP()

private:
    struct Row
    {
        DWORD received;  // time_t, 0 without a date
        DWORD index;
    };
    static int CALLBACK CompareRows(LPARAM lRow1, LPARAM lRow2, LPARAM lColumn);
    void OpenFolder();
    void FillMessageList();
    void Layout();
    CRect HeaderBand() const;
    int RowIndex(int row) const;
    BOOL ReadText(int index, std::string& text, BOOL& bHasText);

    CString m_strFolderFile;
    CCheckListCtrl* m_pList;
    CHtmlCtrl* m_pPreview;
    CFile m_file;
    BOOL m_bOpen;
    DWORD m_nRoot;
    int m_nMessageCount;
    std::vector<Row*> m_rows;
    CString m_strPreviewPath;
    CString m_strPreviewSubject;
    int m_nPreviewSize;
    int m_nAttachments;
};
