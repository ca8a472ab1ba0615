// Constructors of the backup wizard's top-level pages, in the main window's
// page table. One that returns NULL leaves its page out.
#pragma once

class CKPageDlg;

CKPageDlg* NewHomePage();
CKPageDlg* NewJobPage();
CKPageDlg* NewLoadedJobPage();
CKPageDlg* NewMediaTypePage();
CKPageDlg* NewDataViewPage();
CKPageDlg* NewMyFoldersPage();
CKPageDlg* NewMyProgramsPage();
CKPageDlg* NewSettingsPage();
CKPageDlg* NewStartBackupPage();
CKPageDlg* NewStartRestorePage();
CKPageDlg* NewRestoreDataViewPage();
CKPageDlg* NewRestoreFoldersPage();
CKPageDlg* NewRestoreProgramsPage();
CKPageDlg* NewRestoreBrowsePage();
