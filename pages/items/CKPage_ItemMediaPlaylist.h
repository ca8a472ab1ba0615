// The media playlist item pages. On the backup side the user adds playlist
// files one by one; each becomes a root of the tree with the media files it
// lists below it, and the totals count the playlists and media that exist.
// On the restore side the user picks where the media go and whether the
// playlists are written anew for the media's new places.
#pragma once
#include "CKPageItem.h"

class CKPage_ItemMediaPlaylist : public CKPageItem
{
public:
    enum { kCategory = 14 };

    CKPage_ItemMediaPlaylist();

    // What a chosen file does: a playlist already in the list (compared
    // without case) is not added again. The new item, or NULL.
    HTREEITEM AddPlaylistFile(const CString& path);
    // Removes the caret's playlist with its media; FALSE when the caret is
    // no playlist.
    BOOL RemoveSelectedPlaylist();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void FillSelection() override;
    void AddTotals(ULONGLONG& size, int& count) override;
    BOOL CaretIsPlaylist();

    afx_msg void OnAddPlaylist();
    afx_msg void OnRemovePlaylist();
    afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    CImageButton m_btnAdd;
    CImageButton m_btnRemove;
};

class CKPage_ItemMediaPlaylistRes : public CKPageItem
{
public:
    enum { kStartRestorePage = 2069 };
    enum { kOriginal = 0, kAlternate = 1, kSingleFolder = 2 };

    CKPage_ItemMediaPlaylistRes();

    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL IsRestorePage() const override { return TRUE; }
    void FillSelection() override;
    void ApplyRestoreOptions() override;

    afx_msg void OnRestoreTargetChanged();
    afx_msg void OnBrowse();
    afx_msg void ApplyOptions();
    DECLARE_MESSAGE_MAP()

    int m_nRestoreTo;
    CString m_strFolder;
    int m_nRegenerate;
};

// The pages' entries in the data views' tables.
void RegisterMediaPlaylistPages();
