// What the job step's pages share: the main window's page host, the targets
// of its Next and Previous buttons, the leave rule of the two top-level job
// pages, and the purge-settings button of the pages with a job name.
#pragma once
#include <afxwin.h>

class CKPropertiesPages;

namespace jobpages {

const UINT kHomePage = 2001;
const UINT kJobPage = 2002;
const UINT kLoadedJobPage = 2243;
const UINT kMediaTypePage = 2174;

// The host of the top-level pages; NULL without a wizard host.
CKPropertiesPages* WizardPages();
// Previous goes home, Next to the media type.
void ArmTargets();
void EnableNext(BOOL bEnable);
// The leave of 2002 and 2243: going home asks first, anywhere else the job
// manager must accept the page. A refusal arms the targets again.
BOOL LeaveJobStep(UINT nNewTemplateID);
// The page is checked first; the dialog then edits the job's output naming.
void RunPurgeSettings(CWnd* pPage);
// The side-bar summary follows the typed name.
void UpdateSummary(CWnd* pPage, int item);

}  // namespace jobpages
