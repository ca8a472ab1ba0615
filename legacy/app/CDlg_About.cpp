/*
 * Ties the About box to its template; CDialog does the rest.
 */
#include "CDlg_About.h"

#include "AppResource.h"

namespace extractor {

CDlg_About::CDlg_About(CWnd* pParent) : CDialog(IDD_X_ABOUT, pParent) {}

}  // namespace extractor
