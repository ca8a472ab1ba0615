#include "WizardPages.h"

#include "CKPageDlg.h"

// Home page

CKPageDlg* NewHomePage()
{
    return NULL;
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

CKPageDlg* NewStartBackupPage()
{
    return NULL;
}
