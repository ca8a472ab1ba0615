#include "WizardPages.h"

#include "CKPageDlg.h"

// Home page

#include "CKPage_Zada.h"

CKPageDlg* NewHomePage()
{
    return new CKPage_Zada;
}

// Job pages

#include "CKPage_ProjectSettings.h"
#include "CKPage_ProjectSettings_Edit.h"

CKPageDlg* NewJobPage()
{
    return new CKPage_ProjectSettings;
}

CKPageDlg* NewLoadedJobPage()
{
    return new CKPage_ProjectSettings_Edit;
}

// Where to back up

#include "CKPage_MediaType.h"

CKPageDlg* NewMediaTypePage()
{
    return new CKPage_MediaType;
}

// What to back up

#include "CKPage_DataFolderView.h"
#include "CKPage_DataView.h"
#include "CKPage_ItemDesktop.h"
#include "CKPage_ItemEudora.h"
#include "CKPage_ItemFavorites.h"
#include "CKPage_ItemFonts.h"
#include "CKPage_ItemIESettings.h"
#include "CKPage_ItemMediaPlaylist.h"
#include "CKPage_ItemMSN.h"
#include "CKPage_ItemMyDocuments.h"
#include "CKPage_ItemOutlook.h"
#include "CKPage_ItemOutlookExpress.h"
#include "CKPage_ItemRegistry.h"
#include "CKPage_ItemWinSettings.h"
#include "CKPage_ItemWAB.h"
#include "CKPage_MyPrograms.h"
#include "DataPageParts.h"

namespace {

// Both wizards' "My Profile" pages show the item pages of every handler.
void RegisterItemPages()
{
    RegisterMediaPlaylistPages();
    RegisterFavoritesPages();
    RegisterDesktopPages();
    RegisterMyDocumentsPages();
    RegisterFontsPages();
    RegisterRegistryPages();
    RegisterIESettingsPages();
    RegisterWinSettingsPages();
    RegisterEudoraPages();
    RegisterMSNPages();
    RegisterWABPages();
    RegisterOutlookPages();
    RegisterOutlookExpressPages();
}

}  // namespace

CKPageDlg* NewDataViewPage()
{
    RegisterItemPages();
    return new CKPage_DataView;
}

CKPageDlg* NewMyProgramsPage()
{
    // The other data pages' "My Programs" buttons lead here from now on.
    SetMyProgramsPageHook([](CWnd* pFrom) { GoToDataPage(pFrom, CKPage_MyPrograms::kPageId); });
    return new CKPage_MyPrograms;
}

CKPageDlg* NewMyFoldersPage()
{
    return new CKPage_DataFolderView;
}

// Backup settings

#include "CKPage_Settings.h"

CKPageDlg* NewSettingsPage()
{
    return new CKPage_Settings;
}

// Start backup

#include "CKPage_StartBackup.h"
CKPageDlg* NewStartBackupPage()
{
    return new CKPage_StartBackup;
}

// Start restore

#include "CKPage_StartRestore.h"
CKPageDlg* NewStartRestorePage()
{
    return new CKPage_StartRestore;
}

// Restore wizard: what to restore

#include "CKPage_DataFolderViewRes.h"
#include "CKPage_DataViewRestore.h"
#include "CKPage_MyProgramsRes.h"

CKPageDlg* NewRestoreDataViewPage()
{
    RegisterItemPages();
    return new CKPage_DataViewRestore;
}

CKPageDlg* NewRestoreProgramsPage()
{
    return new CKPage_MyProgramsRes;
}

CKPageDlg* NewRestoreFoldersPage()
{
    return new CKPage_DataFolderViewRes;
}

// Restore wizard: choose the backup

#include "CKPage_DataRestoreBrowse.h"

CKPageDlg* NewRestoreBrowsePage()
{
    return new CKPage_DataRestoreBrowse;
}
