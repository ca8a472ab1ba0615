// My Folders tests: the handler fixture with the job's filter rules, the
// automatic exclusions and the restore settings put back afterwards, a file
// tree made on disk, and a check-box tree whose folder items carry the shell
// tree's records.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "CDataShellFolders.h"
#include "CFileFiltersObj.h"
#include "CItemsTreeWnd.h"
#include "CShellFolderItem.h"
#include "CShellTreeCtrl.h"
#include "HandlerTestFixture.h"

class MyFoldersTest : public HandlerTestFixture
{
protected:
    void SetUp() override
    {
        HandlerTestFixture::SetUp();
        m_nAutoExclude = theGlobals.m_Registry.AutoExclude;
        m_nRestoreType = theGlobals.m_Registry.RestoreType;
        m_csRestoreLocation = theGlobals.m_Registry.RestoreLocation;
        theGlobals.m_Registry.AutoExclude = 1;
        ClearRules();
        theBackupManager.m_evVerifyStop.Reset();
    }
    void TearDown() override
    {
        m_handler.ClearAll();
        ClearRules();
        theBackupManager.m_evVerifyStop.Reset();
        theBackupManager.m_fnExtractSeam = nullptr;
        theGlobals.m_Registry.AutoExclude = m_nAutoExclude;
        theGlobals.m_Registry.RestoreType = m_nRestoreType;
        theGlobals.m_Registry.RestoreLocation = m_csRestoreLocation;
        HandlerTestFixture::TearDown();
    }

    static void ClearRules()
    {
        CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
        job.ClearFileFilters();
        POSITION pos = job.m_mapAutoExcludeFolders.GetStartPosition();
        while (pos != NULL) {
            CString key;
            CObject* pObject = NULL;
            job.m_mapAutoExcludeFolders.GetNextAssoc(pos, key, pObject);
            delete pObject;
        }
        job.m_mapAutoExcludeFolders.RemoveAll();
        job.m_listAutoExcludeFiles.RemoveAll();
    }
    static void AddRule(const CString& key, int mode, const char* masks)
    {
        CFileFiltersObj* pRule = new CFileFiltersObj;
        pRule->m_nMode = mode;
        (mode == CFileFiltersObj::MODE_INCLUDE ? pRule->m_csIncludeMasks : pRule->m_csExcludeMasks) = masks;
        Put(theBackupManager.m_ProjectDataManager.m_mapFileFilters, key, pRule);
    }
    // Keys and paths of the automatic exclusions are upper case.
    static void AddAutoFolder(const CString& key, const char* masks)
    {
        CFileFiltersObj* pExclusion = new CFileFiltersObj;
        pExclusion->m_csExcludeMasks = masks;
        CString upper = key;
        upper.MakeUpper();
        Put(theBackupManager.m_ProjectDataManager.m_mapAutoExcludeFolders, upper, pExclusion);
    }
    static void AddAutoFile(const CString& path)
    {
        CString upper = path;
        upper.MakeUpper();
        theBackupManager.m_ProjectDataManager.m_listAutoExcludeFiles.AddTail(upper);
    }
    static void Put(CMapStringToOb& map, const CString& key, CObject* pObject)
    {
        CObject* pOld = NULL;
        if (map.Lookup(key, pOld))
            delete pOld;
        map.SetAt(key, pObject);
    }

    // The sample tree below Folder()\Tree with its rules:
    //   Docs\a.txt, Docs\Caf\xE9 \xFC.txt, Docs\notes.tmp (rule: *.tmp out),
    //   Docs\Sub Folder\deep.doc, Docs\Sub Folder\x.tmp, Empty\ (no entries),
    //   hidden.txt (hidden), readonly.txt (read-only), zero.bin (0 bytes),
    //   Cache\c.dat (whole folder excluded), Logs\a.log (excluded by mask),
    //   Logs\b.txt.
    CString MakeSampleTree()
    {
        const CString root = Folder() + "\\Tree";
        MakeFile("Tree\\Docs\\a.txt", "hello");
        MakeFile("Tree\\Docs\\Caf\xE9 \xFC.txt", "abc");
        MakeFile("Tree\\Docs\\notes.tmp", "tmp");
        MakeFile("Tree\\Docs\\Sub Folder\\deep.doc", "0123456789");
        MakeFile("Tree\\Docs\\Sub Folder\\x.tmp", "t");
        ::CreateDirectoryA(root + "\\Empty", NULL);
        ::SetFileAttributesA(MakeFile("Tree\\hidden.txt", "hide"), FILE_ATTRIBUTE_HIDDEN);
        ::SetFileAttributesA(MakeFile("Tree\\readonly.txt", "ro"), FILE_ATTRIBUTE_READONLY);
        MakeFile("Tree\\zero.bin", "");
        MakeFile("Tree\\Cache\\c.dat", "cache");
        MakeFile("Tree\\Logs\\a.log", "log");
        MakeFile("Tree\\Logs\\b.txt", "b");
        AddRule(root + "\\Docs\\", CFileFiltersObj::MODE_EXCLUDE, "*.tmp");
        AddAutoFolder(root + "\\Cache\\", "");
        AddAutoFolder(root + "\\Logs\\", "*.LOG");
        return root;
    }

    // A tree control with check boxes in the fixture's host window; folder
    // items carry shell-tree records made here and freed with the tree.
    class RecordTree
    {
    public:
        explicit RecordTree(HWND hHost)
        {
            m_tree.EnableCheckBoxs(TRUE);
            m_tree.Create(WS_CHILD | TVS_HASBUTTONS, CRect(0, 0, 300, 200), CWnd::FromHandle(hHost), 5005);
            m_tree.Intilize();
        }
        ~RecordTree()
        {
            for (CShellFolderItem* pRecord : m_records)
                delete pRecord;
            m_tree.DestroyWindow();
        }
        // A folder item; with a path it gets a record whose PIDL is the path's.
        HTREEITEM Add(const char* text, UINT state, const CString& path, HTREEITEM hParent = TVI_ROOT)
        {
            HTREEITEM hItem = m_tree.InsertItem(TVIF_TEXT | TVIF_STATE, text, 0, 0, INDEXTOSTATEIMAGEMASK(state),
                                                TVIS_STATEIMAGEMASK, 0, hParent, TVI_LAST);
            if (!path.IsEmpty()) {
                CShellFolderItem* pRecord = new CShellFolderItem;
                pRecord->m_pidl = ::ILCreateFromPathA(path);
                m_records.push_back(pRecord);
                m_tree.SetItemData(hItem, reinterpret_cast<DWORD_PTR>(pRecord));
            }
            return hItem;
        }
        // Lists a file in the item's record, as a user who opened the folder.
        void AddFile(HTREEITEM hItem, const CString& path, int state)
        {
            CShellFolderItem* pRecord = reinterpret_cast<CShellFolderItem*>(m_tree.GetItemData(hItem));
            CShellFileItem* pFile = new CShellFileItem;
            pFile->m_hFolderItem = hItem;
            pFile->m_strPath = path;
            pFile->m_strDisplayName = path.Mid(path.ReverseFind('\\') + 1);
            pFile->m_nCheckState = state;
            WIN32_FILE_ATTRIBUTE_DATA data = {};
            ::GetFileAttributesExA(path, GetFileExInfoStandard, &data);
            pFile->m_nSize = (static_cast<__int64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            pRecord->AddFile(pFile);
        }
        HWND Handle() const { return m_tree.m_hWnd; }
        CItemsTreeWnd& Tree() { return m_tree; }

    private:
        CItemsTreeWnd m_tree;
        std::vector<CShellFolderItem*> m_records;
    };

    CDataShellFolders m_handler;

private:
    int m_nAutoExclude = 1;
    int m_nRestoreType = 0;
    CString m_csRestoreLocation;
};
