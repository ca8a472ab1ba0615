#include "WizardPages.h"

#include "CKPageDlg.h"

// Home page

CKPageDlg* NewHomePage()
{
    return NULL;
}

// Job pages

CKPageDlg* NewJobPage()
{
    return NULL;
}

CKPageDlg* NewLoadedJobPage()
{
    return NULL;
}

// Where to back up

CKPageDlg* NewMediaTypePage()
{
    return NULL;
}

// What to back up

CKPageDlg* NewDataViewPage()
{
    return NULL;
}

CKPageDlg* NewMyFoldersPage()
{
    return NULL;
}

// Backup settings

CKPageDlg* NewSettingsPage()
{
    return NULL;
}

// Start backup

#include "CKPage_StartBackup.h"
CKPageDlg* NewStartBackupPage()
{
    return new CKPage_StartBackup;
}
