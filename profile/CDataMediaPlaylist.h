// The media playlists handler: the playlists of the job (picked on the
// backup page or named by a run script) with the media files each lists, in
// a check-box tree (a playlist at the root, its media below it). Checked
// playlists and media are stored under their full paths (item type 86). On
// restore the media go to where they came from or to a new folder, and each
// playlist can be written anew listing the media at their new places.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>
#include <commctrl.h>

#include <functional>

#include "CDataBase.h"

class CItemsTreeWnd;

class CDataMediaPlaylist : public CDataBase
{
public:
    enum
    {
        kTypePlaylist = 85,  // a playlist's tree item; the data type
        kTypeMedia = 86,     // every stored file, playlist or media
        kTreeImage = 45,
        kStopped = 9,
        kNothingChecked = 6,
        kNoHiddenTree = 32,
    };

    CDataMediaPlaylist();
    ~CDataMediaPlaylist();

    int Initialize();
    void ClearAll();

    void SetTree(HWND hTree);
    // The tree while its window lives, else NULL.
    CItemsTreeWnd* GetTree() const;
    // Adds a playlist to the job's list unless it is there (compared
    // without case); TRUE when added.
    BOOL AddPlaylistFile(const CString& path);

    // Backup tree; 0.
    int FillBackupData();
    // The playlist's media as unchecked children of its item.
    void AddPlaylist(const CString& path, HTREEITEM hPlaylist);
    // 0, 6 not selected, 9 stopped, 32 no hidden tree.
    int BuildSelectedItems();
    // "playlists.xsel" and "playlists_tree.xsel" of the job.
    void SaveCheckState();
    int LoadCheckState();

    // Restore tree of the archive's "playlists.kdat"; FALSE when it cannot
    // be extracted or read.
    BOOL FillRestoreData(HWND hTree);
    void SetRegeneratePlaylists(BOOL bRegenerate) { m_bRegeneratePlaylists = bRegenerate; }
    // 0 or 9 (the destination choice was cancelled).
    int R_StartRestore();
    // Writes the playlist listing the destinations of the restore list's
    // entries from nFirst to nEnd (not included).
    BOOL R_RegeneratePlaylist(INT_PTR nFirst, INT_PTR nEnd, const CString& playlistPath);

    int m_nPageIndex;
    CStringList m_lstPlaylists;  // the job's playlists, full paths
    int m_nRestoreMode;          // as R_GetTargetFolder's mode
    CString m_csNewFolder;
    BOOL m_bRegeneratePlaylists;
    std::function<BOOL()> m_fnIsScriptDefinedJob;

private:
    CDataMediaPlaylist(const CDataMediaPlaylist&) = delete;
    CDataMediaPlaylist& operator=(const CDataMediaPlaylist&) = delete;

    HTREEITEM InsertPlaylistItem(const CString& path);
    // Writes the pending playlist, if any.
    void WritePending(CString& pending, INT_PTR nFirst);

    CItemsTreeWnd* m_pTree;
    HWND m_hTree;  // the tree's window, to tell a tree destroyed since
};
