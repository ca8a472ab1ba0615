/*
 * A plain two-way question; the result of DoModal is the answer.
 */
#include "CDlg_RestoreConfirmation.h"

#include "AppResource.h"

namespace extractor {

CDlg_RestoreConfirmation::CDlg_RestoreConfirmation(CWnd* pParent) : CDialog(IDD_X_CONFIRMATION, pParent) {}

}  // namespace extractor
